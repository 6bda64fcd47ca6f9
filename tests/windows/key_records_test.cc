/*
 * Turns hand-made console key records into keys and compares their names as text, so no console is
 * needed. Down and Up build the records, and KeysOf passes them in order through KeyOfRecord with
 * one KeyRecordState, joining the names of the keys that come out. The state starts fresh in each
 * KeysOf call, so what one record leaves for a later one, such as half of a surrogate pair, counts
 * only within one list.
 */
#include "platform/windows/key_records.h"

#include <string>

#include "gtest/gtest.h"
#include "tests/posix/key_names.h"

namespace morvelin {
namespace {

constexpr DWORD kLeftAlt = LEFT_ALT_PRESSED;
constexpr DWORD kLeftCtrl = LEFT_CTRL_PRESSED;
// Windows reports AltGr as left Ctrl together with right Alt. A character typed with it must come
// through as itself and not be taken for a Ctrl or Alt combination.
constexpr DWORD kAltGr = LEFT_CTRL_PRESSED | RIGHT_ALT_PRESSED;
constexpr DWORD kEnhanced = ENHANCED_KEY;

// Fields not set here stay zero, the scan code among them, so the results rest on the virtual key,
// the character and the modifiers.
KEY_EVENT_RECORD Down(WORD virtual_key, wchar_t unit, DWORD modifiers = 0) {
  KEY_EVENT_RECORD record = {};
  record.bKeyDown = TRUE;
  record.wRepeatCount = 1;
  record.wVirtualKeyCode = virtual_key;
  record.uChar.UnicodeChar = unit;
  record.dwControlKeyState = modifiers;
  return record;
}

// The same record as Down makes, but for the key-down flag, so a press and its release can be
// matched.
KEY_EVENT_RECORD Up(WORD virtual_key, wchar_t unit, DWORD modifiers = 0) {
  KEY_EVENT_RECORD record = Down(virtual_key, unit, modifiers);
  record.bKeyDown = FALSE;
  return record;
}

// The keys a run of records makes, named as the tables spell them; a
// record that is no key adds nothing.
std::string KeysOf(std::initializer_list<KEY_EVENT_RECORD> records) {
  // Shared by the whole run: a surrogate's first half has to be remembered until the next record.
  KeyRecordState state;
  std::string keys;
  for (const KEY_EVENT_RECORD& record : records) {
    Key key = {};
    // On false the record made no key, and `key` is not looked at.
    if (KeyOfRecord(record, &state, &key)) keys += KeyName(key);
  }
  return keys;
}

// Each record is tried alone with a fresh state. Characters are turned into CP437 bytes: U+00E9
// becomes 0x82 and is named "<82>", U+2500 becomes 0xC4, and the euro sign, which CP437 lacks,
// gives {Refused}. Ctrl with certain letters acts as an editing key, so Ctrl-A is {Home}; other
// Ctrl letters give {Other}.
TEST(KeyRecordsTest, SingleRecords) {
  struct Case {
    const char* what;
    KEY_EVENT_RECORD record;
    // Empty where the record must make no key at all, which is different from {Other} or
    // {Refused}, both of which are keys.
    const char* keys;
  };
  const Case cases[] = {
      {"letter", Down('A', L'a'), "a"},
      {"shifted letter", Down('A', L'A', SHIFT_PRESSED), "A"},
      {"blank", Down(VK_SPACE, L' '), " "},
      {"e acute", Down(0, 0x00E9), "<82>"},
      {"box line", Down(0, 0x2500), "<C4>"},
      {"no-break space", Down(0, 0x00A0), "<FF>"},
      {"euro sign", Down(0, 0x20AC), "{Refused}"},
      {"lone low surrogate", Down(0, 0xDE00), "{Refused}"},
      {"Enter", Down(VK_RETURN, L'\r'), "{Enter}"},
      {"keypad Enter", Down(VK_RETURN, L'\r', kEnhanced), "{Enter}"},
      {"Backspace", Down(VK_BACK, 0x08), "{BS}"},
      {"Ctrl-Backspace", Down(VK_BACK, 0x7F, kLeftCtrl), "{BS}"},
      {"Tab", Down(VK_TAB, L'\t'), "{Tab}"},
      {"Esc", Down(VK_ESCAPE, 0x1B), "{Esc}"},
      {"Left", Down(VK_LEFT, 0, kEnhanced), "{Left}"},
      {"Right", Down(VK_RIGHT, 0, kEnhanced), "{Right}"},
      {"Up", Down(VK_UP, 0, kEnhanced), "{Up}"},
      {"Down", Down(VK_DOWN, 0, kEnhanced), "{Down}"},
      {"Home", Down(VK_HOME, 0, kEnhanced), "{Home}"},
      {"End", Down(VK_END, 0, kEnhanced), "{End}"},
      {"Ins", Down(VK_INSERT, 0, kEnhanced), "{Ins}"},
      {"Del", Down(VK_DELETE, 0, kEnhanced), "{Del}"},
      {"keypad Home, Num Lock off", Down(VK_HOME, 0), "{Home}"},
      {"keypad 7, Num Lock on", Down(VK_NUMPAD7, L'7'), "7"},
      {"Alt-Left", Down(VK_LEFT, 0, kEnhanced | kLeftAlt), "{Left}"},
      {"Ctrl-Break", Down(VK_CANCEL, 0x03, kLeftCtrl), "{Break}"},
      {"Ctrl-C as a key", Down('C', 0x03, kLeftCtrl), "{Break}"},
      {"Ctrl-A", Down('A', 0x01, kLeftCtrl), "{Home}"},
      {"Ctrl-E", Down('E', 0x05, kLeftCtrl), "{End}"},
      {"Ctrl-B", Down('B', 0x02, kLeftCtrl), "{Left}"},
      {"Ctrl-F", Down('F', 0x06, kLeftCtrl), "{Right}"},
      {"Ctrl-D", Down('D', 0x04, kLeftCtrl), "{Del}"},
      {"Ctrl-U", Down('U', 0x15, kLeftCtrl), "{Esc}"},
      {"Ctrl-H", Down('H', 0x08, kLeftCtrl), "{BS}"},
      {"Ctrl-M", Down('M', 0x0D, kLeftCtrl), "{Enter}"},
      {"Ctrl-L", Down('L', 0x0C, kLeftCtrl), "{Other}"},
      {"Ctrl-Z", Down('Z', 0x1A, kLeftCtrl), "{Other}"},
      {"Ctrl and a letter without a character", Down('Q', 0, kLeftCtrl),
       "{Other}"},
      {"F1", Down(VK_F1, 0), "{Other}"},
      {"Page Down", Down(VK_NEXT, 0, kEnhanced), "{Other}"},
      {"Alt and a letter", Down('X', L'x', kLeftAlt), "{Other}"},
      {"AltGr character", Down('Q', L'@', kAltGr), "@"},
      {"AltGr character outside CP437", Down('E', 0x20AC, kAltGr), "{Refused}"},
      {"Shift alone", Down(VK_SHIFT, 0, SHIFT_PRESSED), ""},
      {"Ctrl alone", Down(VK_CONTROL, 0, kLeftCtrl), ""},
      {"Alt alone", Down(VK_MENU, 0, kLeftAlt), ""},
      {"Caps Lock", Down(VK_CAPITAL, 0), ""},
      {"a release", Up('A', L'a'), ""},
      {"Alt released with nothing typed", Up(VK_MENU, 0), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeysOf({c.record}), c.keys) << c.what;
  }
}

// The character is taken from the unit carried by Alt's release, here U+00E9, hence "<82>". The
// digit records pressed under Alt must add nothing of their own, or they would show up before it.
TEST(KeyRecordsTest, AltAndNumpadDigitsTypeOneCharacterOnAltsRelease) {
  // Alt+130 with Num Lock on, then Alt+0233 with Num Lock off (the keypad
  // then sends its cursor keys): each types the one character.
  EXPECT_EQ(KeysOf({Down(VK_MENU, 0, kLeftAlt), Down(VK_NUMPAD1, 0, kLeftAlt),
                    Up(VK_NUMPAD1, 0, kLeftAlt), Down(VK_NUMPAD3, 0, kLeftAlt),
                    Up(VK_NUMPAD3, 0, kLeftAlt), Down(VK_NUMPAD0, 0, kLeftAlt),
                    Up(VK_NUMPAD0, 0, kLeftAlt), Up(VK_MENU, 0x00E9)}),
            "<82>");
  // Without ENHANCED_KEY, Insert and Page Down come from the keypad and count as digits while Alt
  // is held. With the flag they are the separate cursor keys and keep their own meaning, as the
  // Insert further down does.
  EXPECT_EQ(KeysOf({Down(VK_MENU, 0, kLeftAlt), Down(VK_INSERT, 0, kLeftAlt),
                    Down(VK_NEXT, 0, kLeftAlt), Down(VK_NEXT, 0, kLeftAlt),
                    Down(VK_NEXT, 0, kLeftAlt), Up(VK_MENU, 0x00E9)}),
            "<82>");
  // The keys of the cursor block are not the keypad's.
  EXPECT_EQ(KeysOf({Down(VK_INSERT, 0, kLeftAlt | kEnhanced)}), "{Ins}");
  // A composed character outside CP437 is refused like a typed one.
  EXPECT_EQ(KeysOf({Up(VK_MENU, 0x20AC)}), "{Refused}");
}

// The first half, 0xD83D, makes no key and waits in the state; 0xDE00 completes it and the two
// give one {Refused}. When another key comes between them, the first half vanishes without a key,
// and the late second half is refused by itself, so the result is "a{Refused}".
TEST(KeyRecordsTest, ASurrogatePairIsOneRefusedKey) {
  EXPECT_EQ(KeysOf({Down(0, 0xD83D), Down(0, 0xDE00), Down('A', L'a')}),
            "{Refused}a");
  // A first half that nothing completes is dropped with the next key.
  EXPECT_EQ(KeysOf({Down(0, 0xD83D), Down('A', L'a'), Down(0, 0xDE00)}),
            "a{Refused}");
  // Enter must get through as well, with no {Refused} before it for the half that was dropped.
  EXPECT_EQ(KeysOf({Down(0, 0xD83D), Down(VK_RETURN, L'\r')}), "{Enter}");
}

}  // namespace
}  // namespace morvelin
