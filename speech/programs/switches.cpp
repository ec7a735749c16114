// Reading the switches and their numbers.
#include "speech/programs/switches.h"

#include "pc/numbers.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace speech::programs {

namespace {

// ASCII letters only, so the locale cannot change which switches are recognised.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The word as it may be shown in a one-line message: printable ASCII only.
std::string Shown(std::string_view word) {
  std::string out;
  for (char c : word) {
    // Unsigned, or a byte from 0x80 up could be negative and print as FFFFFF80 instead of 80.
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

// An empty first member is what tells callers the parse failed.
ParsedSwitches Fail(std::string message) { return {std::nullopt, std::move(message)}; }

}  // namespace

// The editor's own rules, so a number the options dialog took is read alike.
std::optional<std::int16_t> ReadNumber(std::string_view text) {
  pc::TextNumber number = pc::TextToInt(text);
  if (number.ErrorPos != 0) return std::nullopt;
  return number.Value;
}

// One pass over the words, with the switches in any order and either case. The optionals double as
// marks of what has been seen: a second use of a switch is refused, and after the loop all three
// must be filled. The first problem met ends the parse with its message.
ParsedSwitches ParseSwitches(std::span<const std::string_view> words) {
  std::optional<int> volume;
  std::optional<int> speed;
  std::optional<std::uint8_t> character;
  std::int32_t spokenNumber = -1;
  std::string text;

  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word.size() < 2 || word[0] != '/') return Fail("unexpected argument \"" + Shown(word) + "\"");
    const char letter = Upper(word[1]);
    const std::string name{'/', letter};

    if (letter == 'S') {
      if (word.size() != 2) return Fail("/S takes the character as the next word, not \"" + Shown(word) + "\"");
      if (character) return Fail("/S given twice");
      if (i + 1 == words.size()) return Fail("/S without a character");
      // The next word is taken whatever it looks like, so "/S /" speaks the slash. Advancing i
      // keeps the loop from reading it as a switch.
      const std::string_view ch = words[++i];
      if (ch.size() == 1) {
        character = static_cast<std::uint8_t>(ch[0]);
      } else if (ch.size() >= 2 && ch.size() <= protocol::MaxNumberDigits &&
                 ch.find_first_not_of("0123456789") == std::string_view::npos) {
        // The character only fills the required slot here; the number is in spokenNumber, which
        // stays -1 for other requests. "11" goes 0, 1, 11, and "007" gives 7. A single digit was
        // taken above as a character, and a longer run of digits than MaxNumberDigits falls
        // through to the text branch.
        character = '0';
        spokenNumber = 0;
        for (char d : ch) spokenNumber = spokenNumber * 10 + (d - '0');
      } else if (ch.size() >= 2 && ch.size() <= protocol::MaxTextBytes) {
        // A blank fills the required slot, so the check for a missing /S passes.
        character = ' ';
        text = ch;
      } else {
        return Fail("the word after /S must be one character or a text of at most " +
                    std::to_string(protocol::MaxTextBytes) + " bytes, not \"" + Shown(ch) + "\"");
      }
      continue;
    }

    if (letter != 'V' && letter != 'R') return Fail("unknown switch \"" + Shown(word) + "\"");
    // A reference, so the assignment at the loop's end lands in volume or speed itself.
    std::optional<int>& slot = letter == 'V' ? volume : speed;
    if (slot) return Fail(name + " given twice");
    // Both "/V50" and "/V 50" are accepted: with nothing after the letter, the next word is the
    // value.
    std::string_view value = word.substr(2);
    if (value.empty()) {
      if (i + 1 == words.size()) return Fail(name + " without a value");
      value = words[++i];
    }
    const std::optional<std::int16_t> number = ReadNumber(value);
    const bool isVolume = letter == 'V';
    const int low = isVolume ? protocol::MinVolume : protocol::MinSpeed;
    const int high = isVolume ? protocol::MaxVolume : protocol::MaxSpeed;
    // The empty case is tested first, since the number may not be read without a value.
    if (!number || *number < low || *number > high) {
      return Fail(std::string(isVolume ? "volume" : "speed") + " must be " + std::to_string(low) + " to " +
                  std::to_string(high) + ", not \"" + Shown(value) + "\"");
    }
    slot = *number;
  }

  if (!volume) return Fail("missing /V<volume>");
  if (!speed) return Fail("missing /R<speed>");
  if (!character) return Fail("missing /S <character>");
  // Letters is a placeholder: the form comes from the environment, and both main functions
  // overwrite it with AskedForm's answer.
  return {Speak{*volume, *speed, *character, spokenNumber, protocol::SpokenForm::Letters, text}, {}};
}

// Unlike ParseSwitches, neither switch is required and a repeated one simply replaces the earlier
// value; one not given keeps what Preparing starts with. No message is made: the caller has one
// for every failure.
std::optional<Preparing> ParsePrepareSwitches(std::span<const std::string_view> words) {
  Preparing asked;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view w = words[i];
    const bool isVolume = w.size() >= 2 && w[0] == '/' && Upper(w[1]) == 'V';
    const bool isSpeed = w.size() >= 2 && w[0] == '/' && Upper(w[1]) == 'R';
    // This may take the next word even after an unknown switch, which does not matter, as the test
    // below then rejects the whole line.
    const std::string_view value = w.size() > 2 ? w.substr(2) : (i + 1 < words.size() ? words[++i] : "");
    const std::optional<std::int16_t> n = ReadNumber(value);
    if ((!isVolume && !isSpeed) || !n) return std::nullopt;
    (isVolume ? asked.Volume : asked.Speed) = *n;
  }
  return asked;
}

// Sets error only when it returns nothing; otherwise the caller's string is left as it was.
std::optional<protocol::SpokenForm> AskedForm(std::string& error) {
  const std::optional<protocol::SpokenForm> form = protocol::FormAsked();
  if (!form) {
    error = std::string(protocol::FormVariable) + " must be " + protocol::FormNames + ", not \"" +
            Shown(std::getenv(protocol::FormVariable)) + "\"";
  }
  return form;
}

}  // namespace speech::programs
