/*
 * Turns one console key record into at most one editor key by a fixed series of tests. Releases,
 * lone modifiers and Alt-numpad digits are sifted out first; then the virtual key is looked up
 * among the named keys; only what is left is judged by its character, with control codes and
 * printable characters going separate ways. The helpers keep nothing between calls: what is
 * carried over sits in the caller's KeyRecordState, so records are to be passed in the order they
 * were read.
 */
#include "platform/windows/key_records.h"

#include "platform/common/cp437.h"

namespace morvelin {
namespace {

// Each mask covers the left and the right key, so a nonzero AND means that at least one of the two
// is held.
constexpr DWORD kAlt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr DWORD kCtrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;

bool IsModifierAlone(WORD virtual_key) {
  switch (virtual_key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return true;
  }
  return false;
}

// The keys of the numeric keypad, with Num Lock on (digits) or off (the
// cursor keys it then stands for, which are not "enhanced" like the keys of
// the separate cursor block).
bool IsNumpadKey(const KEY_EVENT_RECORD& record) {
  const WORD key = record.wVirtualKeyCode;
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return true;
  // The cursor block sends the same virtual keys but marked enhanced: Alt with its Left is a key,
  // Alt with keypad 4 is a digit of a code.
  if ((record.dwControlKeyState & ENHANCED_KEY) != 0) return false;
  switch (key) {
    case VK_INSERT:
    case VK_END:
    case VK_DOWN:
    case VK_NEXT:
    case VK_LEFT:
    // Keypad 5 with Num Lock off.
    case VK_CLEAR:
    case VK_RIGHT:
    case VK_HOME:
    case VK_UP:
    case VK_PRIOR:
      return true;
  }
  return false;
}

bool NamedKey(WORD virtual_key, Key* key) {
  switch (virtual_key) {
    case VK_RETURN:
      *key = PlainKey(KeyCode::kEnter);
      return true;
    case VK_BACK:
      *key = PlainKey(KeyCode::kBackspace);
      return true;
    case VK_TAB:
      *key = PlainKey(KeyCode::kTab);
      return true;
    case VK_ESCAPE:
      *key = PlainKey(KeyCode::kEscape);
      return true;
    case VK_LEFT:
      *key = PlainKey(KeyCode::kLeft);
      return true;
    case VK_RIGHT:
      *key = PlainKey(KeyCode::kRight);
      return true;
    case VK_UP:
      *key = PlainKey(KeyCode::kUp);
      return true;
    case VK_DOWN:
      *key = PlainKey(KeyCode::kDown);
      return true;
    case VK_HOME:
      *key = PlainKey(KeyCode::kHome);
      return true;
    case VK_END:
      *key = PlainKey(KeyCode::kEnd);
      return true;
    case VK_INSERT:
      *key = PlainKey(KeyCode::kInsert);
      return true;
    case VK_DELETE:
      *key = PlainKey(KeyCode::kDelete);
      return true;
    case VK_CANCEL:  // Ctrl-Break, when it comes as a key at all
      *key = PlainKey(KeyCode::kBreak);
      return true;
  }
  return false;
}

Key ControlKey(wchar_t control) {
  switch (control) {
    case 0x03:
      return PlainKey(KeyCode::kBreak);
    case 0x01:
      return PlainKey(KeyCode::kHome);
    case 0x05:
      return PlainKey(KeyCode::kEnd);
    case 0x02:
      return PlainKey(KeyCode::kLeft);
    case 0x06:
      return PlainKey(KeyCode::kRight);
    case 0x04:
      return PlainKey(KeyCode::kDelete);
    case 0x15:
    case 0x1B:
      return PlainKey(KeyCode::kEscape);
    case 0x08:
      return PlainKey(KeyCode::kBackspace);
    case 0x09:
      return PlainKey(KeyCode::kTab);
    // Ctrl-J (LF) enters the line just as Ctrl-M (CR) does.
    case 0x0A:
    case 0x0D:
      return PlainKey(KeyCode::kEnter);
  }
  // Any other control (Ctrl-L, Ctrl-Z, ...) edits nothing.
  return PlainKey(KeyCode::kOther);
}

bool IsHighSurrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

bool KeyOfRecord(const KEY_EVENT_RECORD& record, KeyRecordState* state,
                 Key* key) {
  const wchar_t unit = record.uChar.UnicodeChar;
  const WORD virtual_key = record.wVirtualKeyCode;
  if (!record.bKeyDown) {
    // The character typed as Alt and numpad digits comes with Alt's release.
    if (virtual_key != VK_MENU || unit == 0) return false;
    *key = unit < 0x20 ? ControlKey(unit) : KeyForCharacter(unit);
    return true;
  }
  if (IsModifierAlone(virtual_key)) return false;

  const DWORD modifiers = record.dwControlKeyState;
  const bool alt = (modifiers & kAlt) != 0;
  const bool ctrl = (modifiers & kCtrl) != 0;
  // Alt and numpad digits compose a character by its code.
  if (alt && !ctrl && IsNumpadKey(record)) return false;
  // Settled before the character is looked at, since several of these keys carry one too: Ctrl
  // with Backspace comes as VK_BACK with 0x7F. Ctrl-H has the virtual key of H, so it passes on to
  // ControlKey as 0x08.
  if (NamedKey(virtual_key, key)) {
    state->high_surrogate = 0;
    return true;
  }

  // U+1F600 comes as 0xD83D, which gives no key, and then 0xDE00, which gives the one kRefused.
  if (IsHighSurrogate(unit)) {
    state->high_surrogate = unit;
    return false;
  }
  const bool pair_ends = IsLowSurrogate(unit);
  state->high_surrogate = 0;
  if (pair_ends) {
    *key = PlainKey(KeyCode::kRefused);
    return true;
  }
  // The order matters: control codes are taken before the Alt test, so Alt does not swallow them,
  // and AltGr, which sets ctrl as well, falls through to KeyForCharacter.
  if (unit == 0) {
    *key = PlainKey(KeyCode::kOther);  // a function key, Page Up, ...
  } else if (unit < 0x20) {
    *key = ControlKey(unit);
  } else if (unit == 0x7F) {
    *key = PlainKey(KeyCode::kBackspace);
  } else if (alt && !ctrl) {
    *key = PlainKey(KeyCode::kOther);  // Alt and a character
  } else {
    *key = KeyForCharacter(unit);
  }
  return true;
}

}  // namespace morvelin
