#include "platform/common/key_decoding.h"

#include "platform/common/cp437.h"

namespace morvelin {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;

bool IsCsiParameterOrIntermediate(uint8_t byte) {
  return byte >= 0x20 && byte <= 0x3F;
}
bool IsFinal(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

// A byte that stands for a key in one of the forms a key arrives in.
struct ByteKey {
  uint8_t byte;
  KeyCode code;
};

// The cursor keys' final letters, shared by the CSI and SS3 forms.
constexpr ByteKey kLetterKeys[] = {
    {'A', KeyCode::kUp},   {'B', KeyCode::kDown}, {'C', KeyCode::kRight},
    {'D', KeyCode::kLeft}, {'H', KeyCode::kHome}, {'F', KeyCode::kEnd},
};

// The keys some terminals send as the editing sequences of their own
// screens, with the keypad in its normal mode: ESC [ P (delete a character)
// for Delete, ESC [ 4 h (insert mode) for Insert.
constexpr uint8_t kDeleteCharacterFinal = 'P';
constexpr uint8_t kInsertModeParameter = '4';
constexpr uint8_t kInsertModeFinal = 'h';

// The keypad's Enter in its application mode, ESC O M.
constexpr uint8_t kKeypadEnterFinal = 'M';

// The ESC [ n ~ keys.
constexpr ByteKey kTildeKeys[] = {
    {'1', KeyCode::kHome}, {'7', KeyCode::kHome},   {'4', KeyCode::kEnd},
    {'8', KeyCode::kEnd},  {'2', KeyCode::kInsert}, {'3', KeyCode::kDelete},
};

constexpr uint8_t Ctrl(char letter) { return letter & 0x1F; }

// The control bytes that edit (Ctrl-U erases the line, as Esc does). ESC
// and CR, which may begin more than one key, are not here.
constexpr ByteKey kControlKeys[] = {
    {kLf, KeyCode::kEnter},        {0x7F, KeyCode::kBackspace},
    {'\b', KeyCode::kBackspace},   {'\t', KeyCode::kTab},
    {Ctrl('C'), KeyCode::kBreak},  {Ctrl('A'), KeyCode::kHome},
    {Ctrl('E'), KeyCode::kEnd},    {Ctrl('B'), KeyCode::kLeft},
    {Ctrl('F'), KeyCode::kRight},  {Ctrl('D'), KeyCode::kDelete},
    {Ctrl('U'), KeyCode::kEscape},
};

// The key `byte` stands for in `table`; false, and *key untouched, for a
// byte the table does not hold.
template <size_t kCount>
bool LookUp(const ByteKey (&table)[kCount], uint8_t byte, Key* key) {
  for (const ByteKey& entry : table) {
    if (entry.byte == byte) {
      *key = PlainKey(entry.code);
      return true;
    }
  }
  return false;
}

}  // namespace

bool Utf8Assembler::Start(uint8_t lead) {
  count_ = 0;
  held_ = 0;
  next_low_ = 0x80;
  next_high_ = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed_ = 2;
    code_point_ = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed_ = 3;
    code_point_ = lead & 0x0F;
    if (lead == 0xE0) next_low_ = 0xA0;   // overlong below U+0800
    if (lead == 0xED) next_high_ = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed_ = 4;
    code_point_ = lead & 0x07;
    if (lead == 0xF0) next_low_ = 0x90;   // overlong below U+10000
    if (lead == 0xF4) next_high_ = 0x8F;  // past U+10FFFF
  } else {
    return false;
  }
  bytes_[count_++] = lead;
  held_ = 1;
  return true;
}

Utf8Assembler::Step Utf8Assembler::Continue(uint8_t byte) {
  if (byte < next_low_ || byte > next_high_) {
    held_ = 0;
    return Step::kRejected;
  }
  next_low_ = 0x80;
  next_high_ = 0xBF;
  bytes_[count_++] = byte;
  code_point_ = (code_point_ << 6) | (byte & 0x3F);
  if (count_ < needed_) return Step::kMore;
  held_ = 0;
  return Step::kComplete;
}

void DropHeldUtf8AsBytes(Utf8Assembler& utf8, KeyQueue& queue) {
  queue.PushBytes(utf8.Held(), utf8.HeldCount());
  utf8.Reset();
}

bool ContinueTypedCharacter(Utf8Assembler& utf8, KeyQueue& queue,
                            uint8_t byte) {
  if (!utf8.Active()) return false;
  switch (utf8.Continue(byte)) {
    case Utf8Assembler::Step::kMore:
      return true;
    case Utf8Assembler::Step::kComplete:
      queue.Push(KeyForCharacter(utf8.CodePoint()));
      return true;
    case Utf8Assembler::Step::kRejected:
      DropHeldUtf8AsBytes(utf8, queue);
      return false;
  }
  return false;
}

void TerminalKeyDecoder::Feed(uint8_t byte) {
  switch (state_) {
    case State::kGround:
      Ground(byte);
      return;
    case State::kEscape:
      Escape(byte);
      return;
    case State::kCsi:
      Csi(byte);
      return;
    case State::kCsiBracket:
      // One more byte ends the Linux console's ESC [ [ x function keys.
      state_ = State::kGround;
      Emit(PlainKey(KeyCode::kOther));
      if (byte < 0x20 || byte >= 0x7F) Ground(byte);
      return;
    case State::kSs3:
      Ss3(byte);
      return;
    case State::kMetaUtf8:
      switch (utf8_.Continue(byte)) {
        case Utf8Assembler::Step::kMore:
          return;
        case Utf8Assembler::Step::kComplete:
          state_ = State::kGround;  // Alt and a character: swallowed
          Emit(PlainKey(KeyCode::kOther));
          return;
        case Utf8Assembler::Step::kRejected:
          state_ = State::kGround;
          Emit(PlainKey(KeyCode::kOther));
          Ground(byte);
          return;
      }
      return;
  }
}

void TerminalKeyDecoder::Pause() {
  switch (state_) {
    case State::kEscape:
      Emit(PlainKey(KeyCode::kEscape));
      break;
    case State::kMetaUtf8:
      utf8_.Reset();
      Emit(PlainKey(KeyCode::kOther));
      break;
    case State::kGround:
      if (utf8_.Active()) DropHeldUtf8AsBytes(utf8_, queue_);
      break;
    case State::kCsi:
    case State::kCsiBracket:
    case State::kSs3:
      // An unfinished sequence is dropped; it was a key all the same (Alt
      // and [ or O send no more than this).
      Emit(PlainKey(KeyCode::kOther));
      break;
  }
  state_ = State::kGround;
}

bool TerminalKeyDecoder::TakeKey(Key* key) { return queue_.Pop(key); }

void TerminalKeyDecoder::Reset() {
  state_ = State::kGround;
  utf8_.Reset();
  after_cr_ = false;
  parameter_count_ = 0;
  parameters_overflowed_ = false;
  queue_.Clear();
}

void TerminalKeyDecoder::Ground(uint8_t byte) {
  if (ContinueTypedCharacter(utf8_, queue_, byte)) return;
  const bool after_cr = after_cr_;
  after_cr_ = false;
  if (byte >= 0x80) {
    if (set_ == CharacterSet::kUtf8) {
      if (!utf8_.Start(byte)) Emit(CharacterKey(byte));
      return;
    }
    uint32_t code_point = 0;
    if (DecodeSingleByte(set_, byte, &code_point)) {
      Emit(KeyForCharacter(code_point));
    } else {
      Emit(PlainKey(set_ == CharacterSet::kAscii ? KeyCode::kRefused
                                                 : KeyCode::kOther));
    }
    return;
  }
  if (byte >= 0x20 && byte <= 0x7E) {
    Emit(CharacterKey(byte));
    return;
  }
  if (byte == kLf && after_cr) return;  // the LF of a CR LF
  Control(byte);
}

void TerminalKeyDecoder::Control(uint8_t byte) {
  if (byte == kEsc) {
    state_ = State::kEscape;
    return;
  }
  if (byte == kCr) {
    after_cr_ = true;
    Emit(PlainKey(KeyCode::kEnter));
    return;
  }
  if (byte == Ctrl('L')) {
    Emit(kRedrawKey);
    return;
  }
  // Any other control byte (Ctrl-Z, ...) edits nothing.
  Key key = PlainKey(KeyCode::kOther);
  LookUp(kControlKeys, byte, &key);
  Emit(key);
}

void TerminalKeyDecoder::Escape(uint8_t byte) {
  parameter_count_ = 0;
  parameters_overflowed_ = false;
  if (byte == '[') {
    state_ = State::kCsi;
  } else if (byte == 'O') {
    state_ = State::kSs3;
  } else if (byte == kEsc) {
    // Two quick Escs: the first is a key of its own.
    Emit(PlainKey(KeyCode::kEscape));
  } else if ((byte >= 0x20 && byte <= 0x7F) || byte == '\t') {
    // Alt and a key: swallowed. ESC Tab, that quickly, is Shift-Tab on the
    // Linux console.
    state_ = State::kGround;
    Emit(PlainKey(KeyCode::kOther));
  } else if (byte >= 0x80) {
    if (set_ == CharacterSet::kUtf8 && utf8_.Start(byte)) {
      state_ = State::kMetaUtf8;
    } else {
      state_ = State::kGround;
      Emit(PlainKey(KeyCode::kOther));
    }
  } else {
    state_ = State::kGround;
    Emit(PlainKey(KeyCode::kEscape));
    Ground(byte);
  }
}

void TerminalKeyDecoder::Csi(uint8_t byte) {
  if (IsCsiParameterOrIntermediate(byte)) {
    CollectParameter(byte);
    return;
  }
  state_ = State::kGround;
  if (byte == '[' && parameter_count_ == 0) {
    state_ = State::kCsiBracket;
    return;
  }
  if (IsFinal(byte)) {
    FinishCsi(byte);
    return;
  }
  // A control byte or a non-ASCII byte breaks the sequence off; the byte
  // counts on its own (so Ctrl-C inside a sequence is still Break).
  Emit(PlainKey(KeyCode::kOther));
  Ground(byte);
}

void TerminalKeyDecoder::CollectParameter(uint8_t byte) {
  if (parameter_count_ < kMaxParameters) {
    parameters_[parameter_count_++] = byte;
  } else {
    parameters_overflowed_ = true;
  }
}

void TerminalKeyDecoder::FinishCsi(uint8_t final_byte) {
  Key key = PlainKey(KeyCode::kOther);
  if (!parameters_overflowed_) {
    if (parameter_count_ == 0) {
      LookUp(kLetterKeys, final_byte, &key);
      if (final_byte == kDeleteCharacterFinal) key = PlainKey(KeyCode::kDelete);
    } else if (parameter_count_ == 1 && final_byte == '~') {
      LookUp(kTildeKeys, parameters_[0], &key);
    } else if (parameter_count_ == 1 && final_byte == kInsertModeFinal &&
               parameters_[0] == kInsertModeParameter) {
      key = PlainKey(KeyCode::kInsert);
    }
  }
  Emit(key);
}

void TerminalKeyDecoder::Ss3(uint8_t byte) {
  if ((byte >= '0' && byte <= '9') || byte == ';') {
    CollectParameter(byte);
    return;
  }
  state_ = State::kGround;
  Key key = PlainKey(KeyCode::kOther);
  if (IsFinal(byte)) {
    if (parameter_count_ == 0 && !parameters_overflowed_) {
      LookUp(kLetterKeys, byte, &key);
      if (byte == kKeypadEnterFinal) key = PlainKey(KeyCode::kEnter);
    }
    Emit(key);
    return;
  }
  Emit(key);
  Ground(byte);
}

void StreamKeyDecoder::Feed(uint8_t byte) {
  if (finished_) return;
  if (ContinueTypedCharacter(utf8_, queue_, byte)) return;
  if (pending_cr_) {
    pending_cr_ = false;
    if (byte == kLf) {
      line_open_ = false;
      Emit(PlainKey(KeyCode::kEnter));
      return;
    }
    Emit(CharacterKey(kCr));
  }
  Plain(byte);
}

void StreamKeyDecoder::Plain(uint8_t byte) {
  if (byte == kLf) {
    line_open_ = false;
    Emit(PlainKey(KeyCode::kEnter));
    return;
  }
  line_open_ = true;
  if (byte == kCr) {
    pending_cr_ = true;
    return;
  }
  if (byte >= 0x80 && utf8_.Start(byte)) return;
  Emit(CharacterKey(byte));
}

void StreamKeyDecoder::Finish() {
  if (finished_) return;
  if (utf8_.Active()) DropHeldUtf8AsBytes(utf8_, queue_);
  if (pending_cr_) {
    pending_cr_ = false;
    Emit(CharacterKey(kCr));
  }
  if (line_open_) {
    line_open_ = false;
    Emit(PlainKey(KeyCode::kEnter));
  }
  finished_ = true;
}

bool StreamKeyDecoder::TakeKey(Key* key) {
  if (queue_.Pop(key)) return true;
  if (!finished_) return false;
  *key = PlainKey(KeyCode::kEndOfInput);
  return true;
}

}  // namespace morvelin
