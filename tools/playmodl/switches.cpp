// Reading the switches and their numbers.
#include "switches.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace playmodl {

namespace {

// Gives -1 for a character that is no digit in the base, which ReadNumber takes as the end of a
// valid reading. The letters count only when hex is set, so "1F" without its "$" is refused.
int DigitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The word as it may be shown in a one-line message: printable ASCII only.
std::string Shown(std::string_view word) {
  std::string out;
  for (char c : word) {
    // Through unsigned char, a byte from 0x80 up stays positive where char is signed: 0x82 is
    // shown as \x82, four characters that fit the buffer with their terminator.
    auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      std::array<char, 8> hex{};
      std::snprintf(hex.data(), hex.size(), "\\x%02X", b);
      out += hex.data();
    }
  }
  return out;
}

ParsedSwitches Fail(std::string message) { return {std::nullopt, std::move(message)}; }

}  // namespace

// Works in 64 bits and cuts down to 16 only at the end: "70000" gives 4464 (70000 - 65536), and
// "$FFFF" gives -1.
std::optional<std::int16_t> ReadNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  // Empty text, blanks alone, or a sign or "$" with nothing after it is no number.
  if (i == text.size()) return std::nullopt;
  // The limit of the 32-bit value the digits must fit before the low half is kept.
  const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int d = DigitValue(text[i], hex);
    if (d < 0) return std::nullopt;
    magnitude = magnitude * (hex ? 16 : 10) + d;
    // Checked after each digit, so the magnitude is at most 2^31 before the next multiplication
    // and cannot overflow 64 bits, however many digits come.
    if (magnitude > limit) return std::nullopt;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}

// Stops at the first fault and returns its message. The optionals record which switches have been
// seen, so repeats and omissions are told apart from values.
ParsedSwitches ParseSwitches(std::span<const std::string_view> words) {
  std::optional<int> volume;
  std::optional<int> speed;
  std::optional<std::uint8_t> character;

  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word.size() < 2 || word[0] != '/') return Fail("unexpected argument \"" + Shown(word) + "\"");
    const char letter = Upper(word[1]);
    const std::string name{'/', letter};

    if (letter == 'S') {
      if (word.size() != 2) return Fail("/S takes the character as the next word, not \"" + Shown(word) + "\"");
      if (character) return Fail("/S given twice");
      if (i + 1 == words.size()) return Fail("/S without a character");
      // Stepping i takes the word out of the loop, so a character that is itself "/" is not read
      // as a switch.
      const std::string_view ch = words[++i];
      if (ch.size() != 1) return Fail("the character after /S must be one byte, not \"" + Shown(ch) + "\"");
      character = static_cast<std::uint8_t>(ch[0]);
      continue;
    }

    if (letter != 'V' && letter != 'R') return Fail("unknown switch \"" + Shown(word) + "\"");
    std::optional<int>& slot = letter == 'V' ? volume : speed;
    if (slot) return Fail(name + " given twice");
    // "/V50" leaves "50" here; a bare "/V" leaves nothing, and the next word is taken as the
    // value, whatever it starts with.
    std::string_view value = word.substr(2);
    if (value.empty()) {
      if (i + 1 == words.size()) return Fail(name + " without a value");
      value = words[++i];
    }
    const std::optional<std::int16_t> number = ReadNumber(value);
    const bool isVolume = letter == 'V';
    const int low = isVolume ? MinVolume : MinSpeed;
    const int high = isVolume ? MaxVolume : MaxSpeed;
    // The range applies to the 16-bit result, so "/V65586" passes as volume 50, while "$FFFF" is
    // -1 and refused.
    if (!number || *number < low || *number > high) {
      return Fail(std::string(isVolume ? "volume" : "speed") + " must be " + std::to_string(low) + " to " +
                  std::to_string(high) + ", not \"" + Shown(value) + "\"");
    }
    slot = *number;
  }

  if (!volume) return Fail("missing /V<volume>");
  if (!speed) return Fail("missing /R<speed>");
  if (!character) return Fail("missing /S <character>");
  return {Request{*volume, *speed, *character}, {}};
}

}  // namespace playmodl
