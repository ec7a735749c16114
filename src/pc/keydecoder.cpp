// The key decoder: the recognisers for control keys, characters (UTF-8 or
// Latin-1), Alt prefixes and the escape sequences of xterm, VT220, rxvt and
// the Linux console, and the tables that map them to PC keys.
//
// Sequences understood (CSI is Esc [, SS3 is Esc O; m is a modifier
// parameter, 1 + Shift 1 + Alt 2 + Ctrl 4 + Meta 8):
//   CSI A B C D H F, CSI 1;m A ...      arrows, Home, End (xterm)
//   SS3 A B C D H F, SS3 m A            the same in application cursor mode
//   CSI P Q R S, CSI 1;m P, SS3 P Q R S F1 to F4
//   CSI n ~, CSI n;m ~                  1 Home, 2 Insert, 3 Delete, 4 End,
//                                       5 Page Up, 6 Page Down, 7 Home, 8 End,
//                                       11-15, 17-21, 23, 24 F1 to F12
//   CSI n ^, CSI n @, CSI n $           rxvt's Ctrl, Ctrl-Shift and Shift forms
//   CSI a b c d, SS3 a b c d            rxvt's Shift and Ctrl arrows
//   CSI [ A to E                        the Linux console's F1 to F5
//   CSI Z                               Shift-Tab
//   CSI c;m u, CSI 27;m;c ~             a character with modifiers
//   SS3 M I j-y X                       the keypad in application mode
// A modified key gives the scan code the PC keyboard gives for it. Anything
// else well-formed after Esc [ or Esc O is one unknown key, PcKey{0,0}.
#include "pc/keydecoder.h"

#include <algorithm>
#include <array>
#include <string>

#include "pc/cp437.h"
#include "pc/pckeys.h"

namespace pc {

namespace {

constexpr std::uint8_t Esc = 0x1B;
constexpr PcKey Unknown{0, 0};
constexpr PcKey EscKey{27, 0};
constexpr PcKey AltBackspace{0, scan::AltBackspace};

enum class Verdict { NoMatch, Partial, Match };

// What a recogniser makes of the bytes held. For a partial match, Length and
// Key say what the bytes give if nothing more arrives in time. A match
// without a key drops its bytes.
struct Recognised {
  Verdict Kind = Verdict::NoMatch;
  std::size_t Length = 0;
  std::optional<PcKey> Key;
};

using Bytes = std::span<const std::uint8_t>;
using Recogniser = Recognised (*)(Bytes, const KeyDecoder::Config&);

Recognised Match(std::size_t length, std::optional<PcKey> key) { return {Verdict::Match, length, key}; }
Recognised Partial(std::size_t length, std::optional<PcKey> key) { return {Verdict::Partial, length, key}; }

// ---- The keys with names, and what the PC gives for them with modifiers.

enum class Named {
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12, Tab,
};

struct PcScans {
  std::uint8_t Plain, Shift, Ctrl, Alt;
};

// Scan codes of the PC's enhanced keyboard, in the order of Named; Tab's
// plain form is a character.
using namespace scan;
constexpr std::array<PcScans, 23> NamedScans = {{
    {Up, Up, CtrlUp, AltUp},
    {Down, Down, CtrlDown, AltDown},
    {Left, Left, CtrlLeft, AltLeft},
    {Right, Right, CtrlRight, AltRight},
    {Home, Home, CtrlHome, AltHome},
    {End, End, CtrlEnd, AltEnd},
    {PageUp, PageUp, CtrlPageUp, AltPageUp},
    {PageDown, PageDown, CtrlPageDown, AltPageDown},
    {Insert, Insert, CtrlInsert, AltInsert},
    {Delete, Delete, CtrlDelete, AltDelete},
    {Fn(1), ShiftFn(1), CtrlFn(1), AltFn(1)},
    {Fn(2), ShiftFn(2), CtrlFn(2), AltFn(2)},
    {Fn(3), ShiftFn(3), CtrlFn(3), AltFn(3)},
    {Fn(4), ShiftFn(4), CtrlFn(4), AltFn(4)},
    {Fn(5), ShiftFn(5), CtrlFn(5), AltFn(5)},
    {Fn(6), ShiftFn(6), CtrlFn(6), AltFn(6)},
    {Fn(7), ShiftFn(7), CtrlFn(7), AltFn(7)},
    {Fn(8), ShiftFn(8), CtrlFn(8), AltFn(8)},
    {Fn(9), ShiftFn(9), CtrlFn(9), AltFn(9)},
    {Fn(10), ShiftFn(10), CtrlFn(10), AltFn(10)},
    {Fn(11), ShiftFn(11), CtrlFn(11), AltFn(11)},
    {Fn(12), ShiftFn(12), CtrlFn(12), AltFn(12)},
    {0, ShiftTab, CtrlTab, AltTab},
}};

constexpr unsigned ModShift = 1, ModAlt = 2, ModCtrl = 4, ModMeta = 8;

// Modifier bits from a parameter as xterm sends it (1 + the bits; 0 or 1: none).
unsigned ModifierBits(int parameter) { return parameter >= 2 ? static_cast<unsigned>(parameter - 1) : 0; }

PcKey NamedKey(Named key, unsigned mods) {
  const PcScans& scans = NamedScans[static_cast<std::size_t>(key)];
  std::uint8_t scan = scans.Plain;
  if (mods & (ModAlt | ModMeta)) scan = scans.Alt;
  else if (mods & ModCtrl) scan = scans.Ctrl;
  else if (mods & ModShift) scan = scans.Shift;
  if (key == Named::Tab && scan == 0) return PcKey{9, 0};
  return PcKey{0, scan};
}

// The key a VT220-style number stands for (CSI n ~).
std::optional<Named> NumberedKey(int n) {
  switch (n) {
    case 1: case 7: return Named::Home;
    case 2: return Named::Insert;
    case 3: return Named::Delete;
    case 4: case 8: return Named::End;
    case 5: return Named::PageUp;
    case 6: return Named::PageDown;
    case 11: case 12: case 13: case 14: case 15:
      return static_cast<Named>(static_cast<int>(Named::F1) + n - 11);
    case 17: case 18: case 19: case 20: case 21:
      return static_cast<Named>(static_cast<int>(Named::F6) + n - 17);
    case 23: return Named::F11;
    case 24: return Named::F12;
    default: return std::nullopt;
  }
}

// The key a final letter stands for (CSI A, SS3 P, ...).
std::optional<Named> LetterKey(std::uint8_t final) {
  switch (final) {
    case 'A': return Named::Up;
    case 'B': return Named::Down;
    case 'C': return Named::Right;
    case 'D': return Named::Left;
    case 'H': return Named::Home;
    case 'F': return Named::End;
    case 'P': return Named::F1;
    case 'Q': return Named::F2;
    case 'R': return Named::F3;
    case 'S': return Named::F4;
    default: return std::nullopt;
  }
}

// rxvt's lower-case arrows.
std::optional<Named> RxvtArrow(std::uint8_t final) {
  if (final >= 'a' && final <= 'd') return LetterKey(static_cast<std::uint8_t>(final - 'a' + 'A'));
  return std::nullopt;
}

bool IsLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A character code point from a terminal, as the PC keyboard gives it: ASCII as
// itself, anything else only where code page 437 has it at 128 or above (the
// codes below 128 are pictures of control characters, not typed characters);
// any other character is the key of a character the code page lacks.
PcKey CharacterKey(char32_t cp) {
  if (cp < 0x80) return PcKey{static_cast<std::uint8_t>(cp), 0};
  std::optional<std::uint8_t> code = Cp437FromUnicode(cp);
  if (!code || *code < 128) return PcKey{0, scan::NoCharacter};
  return PcKey{*code, 0};
}

// A character with modifiers, as CSI c;m u and xterm's CSI 27;m;c ~ report it.
std::optional<PcKey> ModifiedCharacter(int cp, unsigned mods) {
  if (cp < 0) return Unknown;
  const char32_t c = static_cast<char32_t>(cp);
  if (c == 9) return NamedKey(Named::Tab, mods);
  if (mods & (ModAlt | ModMeta)) {
    if (IsLetter(c)) return PcKey{0, LetterScanCode(static_cast<char>(c))};
    if (c == 127 || c == 8) return AltBackspace;
    return Unknown;
  }
  if ((mods & ModCtrl) && IsLetter(c)) return PcKey{static_cast<std::uint8_t>(c & 0x1F), 0};
  if (c == 127 || c == 8) return PcKey{8, 0};
  return CharacterKey(c);
}

// Numeric parameters of a sequence ("1;5" gives 1 and 5; sub-parameters after
// ':' are ignored; an empty parameter is 0). Nothing for private forms.
std::optional<std::vector<int>> Parameters(Bytes params) {
  std::vector<int> values{0};
  bool sub = false;
  for (std::uint8_t b : params) {
    if (b == ';') {
      values.push_back(0);
      sub = false;
    } else if (b == ':') {
      sub = true;
    } else if (b >= '0' && b <= '9') {
      if (!sub && values.back() < 100000) values.back() = values.back() * 10 + (b - '0');
    } else {
      return std::nullopt;  // < = > ?: private parameters, nothing typed
    }
  }
  return values;
}

int At(const std::vector<int>& values, std::size_t i) { return i < values.size() ? values[i] : 0; }

// ---- The recognisers, tried in table order.

// Esc [ [ A to E: the Linux console's F1 to F5.
Recognised LinuxFunctionKey(Bytes b, const KeyDecoder::Config&) {
  if (b.size() < 3 || b[0] != Esc || b[1] != '[' || b[2] != '[') return {};
  if (b.size() == 3) return Partial(3, Unknown);
  const std::uint8_t c = b[3];
  if (c >= 'A' && c <= 'E') return Match(4, NamedKey(static_cast<Named>(static_cast<int>(Named::F1) + (c - 'A')), 0));
  if (c >= 0x40 && c <= 0x7E) return Match(4, Unknown);
  return Match(3, Unknown);
}

std::optional<PcKey> CsiKey(Bytes params, std::uint8_t final) {
  std::optional<std::vector<int>> p = Parameters(params);
  if (!p) return Unknown;
  if (std::optional<Named> key = LetterKey(final)) return NamedKey(*key, ModifierBits(At(*p, 1)));
  if (std::optional<Named> key = RxvtArrow(final); key && params.empty()) return NamedKey(*key, ModShift);
  switch (final) {
    case 'Z': return NamedKey(Named::Tab, ModShift);
    case 'u': return ModifiedCharacter(At(*p, 0), ModifierBits(At(*p, 1)));
    case '~':
      if (At(*p, 0) == 27 && p->size() >= 3) return ModifiedCharacter(At(*p, 2), ModifierBits(At(*p, 1)));
      [[fallthrough]];
    case '^': case '@': case '$': {
      std::optional<Named> key = NumberedKey(At(*p, 0));
      if (!key) return Unknown;
      unsigned mods = final == '~' ? ModifierBits(At(*p, 1))
                      : final == '^' ? ModCtrl
                      : final == '@' ? ModCtrl | ModShift
                                     : ModShift;
      return NamedKey(*key, mods);
    }
    default: return Unknown;
  }
}

// Esc [ parameters intermediates final. A byte that cannot belong to the
// sequence ends it as an unknown key and starts the next key itself.
Recognised Csi(Bytes b, const KeyDecoder::Config&) {
  if (b.size() < 2 || b[0] != Esc || b[1] != '[') return {};
  std::size_t i = 2;
  while (i < b.size() && b[i] >= 0x30 && b[i] <= 0x3F) ++i;
  const std::size_t paramsEnd = i;
  // rxvt ends Shift forms with '$', which is otherwise an intermediate byte.
  if (i < b.size() && b[i] == '$' && i > 2) {
    bool digits = true;
    for (std::size_t j = 2; j < i; ++j) digits = digits && b[j] >= '0' && b[j] <= '9';
    if (digits) return Match(i + 1, CsiKey(b.subspan(2, i - 2), '$'));
  }
  while (i < b.size() && b[i] >= 0x20 && b[i] <= 0x2F) ++i;
  if (i == b.size()) return Partial(b.size(), Unknown);
  const std::uint8_t final = b[i];
  if (final < 0x40 || final > 0x7E) return Match(i, Unknown);
  if (i != paramsEnd) return Match(i + 1, Unknown);  // intermediates: nothing a key sends
  return Match(i + 1, CsiKey(b.subspan(2, i - 2), final));
}

std::optional<PcKey> Ss3Key(Bytes params, std::uint8_t final) {
  std::optional<std::vector<int>> p = Parameters(params);
  if (!p) return Unknown;
  if (std::optional<Named> key = LetterKey(final)) return NamedKey(*key, ModifierBits(p->back()));
  if (std::optional<Named> key = RxvtArrow(final)) return NamedKey(*key, ModCtrl);
  if (final >= 'j' && final <= 'y') {
    constexpr std::string_view Keypad = "*+,-./0123456789";
    return PcKey{static_cast<std::uint8_t>(Keypad[final - 'j']), 0};
  }
  switch (final) {
    case 'M': return PcKey{13, 0};
    case 'I': return PcKey{9, 0};
    case 'X': return PcKey{'=', 0};
    default: return Unknown;
  }
}

// Esc O, then digits and ';' (old modifier forms), then a final byte. Esc O
// alone, or followed by what cannot end it, is Alt-O.
Recognised Ss3(Bytes b, const KeyDecoder::Config&) {
  if (b.size() < 2 || b[0] != Esc || b[1] != 'O') return {};
  constexpr PcKey AltO{0, scan::AltO};
  if (b.size() == 2) return Partial(2, AltO);
  std::size_t i = 2;
  while (i < b.size() && ((b[i] >= '0' && b[i] <= '9') || b[i] == ';')) ++i;
  if (i == b.size()) return Partial(b.size(), Unknown);
  const std::uint8_t final = b[i];
  if (final >= 0x40 && final <= 0x7E) return Match(i + 1, Ss3Key(b.subspan(2, i - 2), final));
  return i == 2 ? Match(2, AltO) : Match(i, Unknown);
}

Recognised Utf8(Bytes b, const KeyDecoder::Config&);
Recognised Latin1(Bytes b, const KeyDecoder::Config&);

// Esc and one more key: Alt and a letter, Alt-Backspace, a second Esc (two
// Esc keys), or anything else as one unknown key; Esc alone waits.
Recognised EscapePrefix(Bytes b, const KeyDecoder::Config& config) {
  if (b.empty() || b[0] != Esc) return {};
  if (b.size() == 1) return Partial(1, EscKey);
  const std::uint8_t c = b[1];
  if (c == Esc) return Match(1, EscKey);
  if (IsLetter(c)) return Match(2, PcKey{0, LetterScanCode(static_cast<char>(c))});
  if (c == 0x7F || c == 0x08) return Match(2, AltBackspace);
  if (c >= 0x80) {
    // Alt with a non-ASCII character: the whole character goes into the one unknown key.
    Recognised ch = config.Utf8 ? Utf8(b.subspan(1), config) : Latin1(b.subspan(1), config);
    return {ch.Kind, ch.Length + 1, Unknown};
  }
  return Match(2, Unknown);
}

// The C0 controls and Delete. Ctrl-@ (NUL) is the PC's Ctrl-2: 0 and scan code 3.
Recognised Control(Bytes b, const KeyDecoder::Config&) {
  const std::uint8_t c = b[0];
  if (c == Esc || (c >= 0x20 && c != 0x7F)) return {};
  if (c == 0) return Match(1, PcKey{0, scan::CtrlAt});
  if (c == 0x7F || c == 0x08) return Match(1, PcKey{8, 0});
  return Match(1, PcKey{c, 0});
}

Recognised Printable(Bytes b, const KeyDecoder::Config&) {
  if (b[0] < 0x20 || b[0] >= 0x7F) return {};
  return Match(1, PcKey{b[0], 0});
}

// One UTF-8 character. Overlong forms, surrogates and stray or missing
// continuation bytes are dropped; the byte that broke a character off is
// left to start the next key.
Recognised Utf8(Bytes b, const KeyDecoder::Config& config) {
  if (!config.Utf8 || b[0] < 0x80) return {};
  const std::uint8_t lead = b[0];
  std::size_t length = 0;
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07u;
  } else {
    return Match(1, std::nullopt);
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= b.size()) return Partial(b.size(), std::nullopt);
    std::uint8_t low = 0x80, high = 0xBF;
    if (i == 1) {
      if (lead == 0xE0) low = 0xA0;        // overlong
      if (lead == 0xED) high = 0x9F;       // surrogates
      if (lead == 0xF0) low = 0x90;        // overlong
      if (lead == 0xF4) high = 0x8F;       // beyond U+10FFFF
    }
    if (b[i] < low || b[i] > high) return Match(i, std::nullopt);
    cp = (cp << 6) | (b[i] & 0x3Fu);
  }
  return Match(length, CharacterKey(cp));
}

Recognised Latin1(Bytes b, const KeyDecoder::Config& config) {
  if (config.Utf8 || b[0] < 0x80) return {};
  return Match(1, CharacterKey(b[0]));
}

// Longer forms before the shorter ones they begin with.
constexpr std::array<Recogniser, 8> Recognisers = {
    LinuxFunctionKey, Csi, Ss3, EscapePrefix, Control, Printable, Utf8, Latin1,
};

}  // namespace

void KeyDecoder::Feed(std::span<const std::uint8_t> bytes, Millis now) {
  Expire(now);
  for (std::uint8_t b : bytes) Take(b);
  if (!bytes.empty()) lastByte_ = now;
}

void KeyDecoder::Feed(std::string_view bytes, Millis now) {
  Feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), now);
}

void KeyDecoder::Expire(Millis now) {
  if (now - lastByte_ < config_.EscDelay) return;
  skipping_ = false;
  Decode(true);
}

std::optional<Millis> KeyDecoder::Deadline() const {
  if (pending_.empty()) return std::nullopt;
  return lastByte_ + config_.EscDelay;
}

std::optional<PcKey> KeyDecoder::Next() {
  if (keys_.empty()) return std::nullopt;
  PcKey key = keys_.front();
  keys_.pop_front();
  return key;
}

bool KeyDecoder::Holds(PcKey key, std::size_t from) const {
  return from < keys_.size() &&
         std::find(keys_.begin() + static_cast<std::ptrdiff_t>(from), keys_.end(), key) != keys_.end();
}

void KeyDecoder::Take(std::uint8_t byte) {
  if (skipping_) {
    if (byte >= 0x20 && byte <= 0x3F) return;
    skipping_ = false;
    if (byte >= 0x40 && byte <= 0x7E) return;
  }
  pending_.push_back(byte);
  Decode(false);
}

void KeyDecoder::Decode(bool expired) {
  while (!pending_.empty()) {
    const Bytes held(pending_);
    Recognised found{Verdict::Match, 1, std::nullopt};  // a byte nothing takes is dropped
    for (Recogniser recognise : Recognisers) {
      Recognised r = recognise(held, config_);
      if (r.Kind != Verdict::NoMatch) {
        found = r;
        break;
      }
    }
    if (found.Kind == Verdict::Partial && !expired) {
      if (pending_.size() < MaxPending) return;
      skipping_ = true;  // too long to be a key: give it up and skip to its end
    }
    if (found.Key) keys_.push_back(*found.Key);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(found.Length));
  }
}

std::vector<PcKey> KeyDecoder::DecodeAll(std::string_view bytes, Config config) {
  KeyDecoder decoder(config);
  decoder.Feed(bytes, 0);
  decoder.Expire(config.EscDelay);
  std::vector<PcKey> keys;
  while (std::optional<PcKey> key = decoder.Next()) keys.push_back(*key);
  return keys;
}

}  // namespace pc
