#ifndef MORVELIN_PLATFORM_WINDOWS_KEY_RECORDS_H_
#define MORVELIN_PLATFORM_WINDOWS_KEY_RECORDS_H_

#include <windows.h>

#include <cstdint>

#include "console/keyboard.h"

namespace morvelin {

// What the console keyboard keeps from one key record to the next.
struct KeyRecordState {
  // The first half of a character outside the Basic Multilingual Plane.
  wchar_t high_surrogate = 0;
};

// The editor's key for one console key record. False for a record that is
// no key of its own: a release, a modifier alone, a numpad digit typed
// while Alt is held (the character it composes comes with Alt's release),
// the first half of a surrogate pair. Pure.
//
// Characters become their CP437 byte, or kRefused without one; a surrogate
// pair is one kRefused. AltGr arrives as Ctrl and Alt together and its
// characters pass; Alt with a character is swallowed as one kOther. The
// cursor and editing keys are themselves whatever the modifiers; the Ctrl
// letters edit as on a terminal (Ctrl-A Home, Ctrl-E End, Ctrl-B Left,
// Ctrl-F Right, Ctrl-D Del, Ctrl-U erases, Ctrl-H Backspace, Ctrl-C
// Break when the console hands it over as a key).
bool KeyOfRecord(const KEY_EVENT_RECORD& record, KeyRecordState* state,
                 Key* key);

}  // namespace morvelin

#endif  // MORVELIN_PLATFORM_WINDOWS_KEY_RECORDS_H_
