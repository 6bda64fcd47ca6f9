// Writes the first 80 x 25 cells of the console window, as the screen
// buffer holds them, to a file: one line per row, each cell as its UTF-16
// unit and attribute in hex ("2500:17"), blank-separated. Exit 1 without
// a console.

#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  CONSOLE_SCREEN_BUFFER_INFO info = {};
  if (output == INVALID_HANDLE_VALUE ||
      !GetConsoleScreenBufferInfo(output, &info)) {
    return 1;
  }
  static CHAR_INFO cells[25][80];
  SMALL_RECT region = {info.srWindow.Left, info.srWindow.Top,
                       static_cast<SHORT>(info.srWindow.Left + 79),
                       static_cast<SHORT>(info.srWindow.Top + 24)};
  if (!ReadConsoleOutputW(output, &cells[0][0], {80, 25}, {0, 0}, &region)) {
    return 1;
  }
  FILE* out = _wfopen(argv[1], L"w");
  if (out == nullptr) return 1;
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      std::fprintf(out, "%s%04X:%02X", column == 0 ? "" : " ",
                   static_cast<unsigned>(cells[row][column].Char.UnicodeChar),
                   static_cast<unsigned>(cells[row][column].Attributes));
    }
    std::fputc('\n', out);
  }
  std::fprintf(out, "cursor %d %d\n",
               info.dwCursorPosition.Y - info.srWindow.Top + 1,
               info.dwCursorPosition.X - info.srWindow.Left + 1);
  return std::fclose(out) == 0 ? 0 : 1;
}
