// The characters' texts and the spoken forms' words.
#include "speech/synth/words.h"

#include <array>

#include "pc/cp437.h"

namespace speech::synth {

namespace {

char32_t Small(char32_t c) {
  const bool latin = (c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
  const bool greek = c >= 0x391 && c <= 0x3A9 && c != 0x3A2;
  return latin || greek ? c + 0x20 : c;
}

void AppendUtf8(std::string& out, char32_t c) {
  auto put = [&out](std::uint32_t b) { out += static_cast<char>(static_cast<std::uint8_t>(b)); };
  const auto u = static_cast<std::uint32_t>(c);
  if (u < 0x80) {
    put(u);
  } else if (u < 0x800) {
    put(0xC0 | (u >> 6));
    put(0x80 | (u & 0x3F));
  } else {
    put(0xE0 | (u >> 12));
    put(0x80 | ((u >> 6) & 0x3F));
    put(0x80 | (u & 0x3F));
  }
}

struct Word {
  char Code;
  std::string_view Words;
};

// The clear form: each base with a sound of its own, short enough to keep
// pace with the letters, every other letter by its NATO word, as nato says
// it, and each digit by its figure code word, which ends in the digit's name
// ("bissotwo", never T's "too"). A is espeak-ng's long open vowel a:, as the
// plain word "ah" is the letter R's "ar" in this voice; C keeps its name,
// "see"; G is the short e of "get", as "go" takes half as long again as the
// letter at speed 200; T is "too" with the short, fully back u, as the
// voice's long, fronted u: is heard as "see" in babble. C's and T's close
// vowels are quieter than A's and G's open ones, so the two are said louder
// (espeak-ng's amplitude, \x01 and 150A, from its 100): the quietest base is
// the one lost in noise. Each word ends in a comma, said as a clause that
// goes on rather than with a sentence's falling end.
constexpr std::array<Word, 14> ClearWords = {{{'A', "[['a:]],"},
                                              {'C', "\x01" "150Asee,"},
                                              {'G', "[[g'E]],"},
                                              {'T', "\x01" "150A[[t'u]],"},
                                              {'0', "nadazero,"},
                                              {'1', "unaone,"},
                                              {'2', "bissotwo,"},
                                              {'3', "terrathree,"},
                                              {'4', "kartefour,"},
                                              {'5', "pantafive,"},
                                              {'6', "soxisix,"},
                                              {'7', "setteseven,"},
                                              {'8', "oktoeight,"},
                                              {'9', "novenine,"}}};

constexpr std::array<std::string_view, 26> NatoWords = {
    "alfa", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel", "india",
    "juliett", "kilo", "lima", "mike", "november", "oscar", "papa", "quebec", "romeo",
    "sierra", "tango", "uniform", "victor", "whiskey", "x-ray", "yankee", "zulu"};

char Capital(std::uint8_t code) {
  return code >= 'a' && code <= 'z' ? static_cast<char>(code - 'a' + 'A') : static_cast<char>(code);
}

}  // namespace

std::string SpokenText(std::uint8_t code) {
  std::string text;
  AppendUtf8(text, Small(pc::Cp437ToUnicode(code)));
  return text;
}

std::string SaidText(std::string_view words) {
  std::string text;
  for (char c : words) {
    const auto code = static_cast<std::uint8_t>(c);
    AppendUtf8(text, code < 0x20 || code == 0x7F ? U' ' : pc::Cp437ToUnicode(code));
  }
  return text;
}

std::optional<std::string_view> FormWords(std::uint8_t code, SpokenForm form) {
  const char c = Capital(code);
  switch (form) {
    case SpokenForm::Letters:
      break;
    case SpokenForm::Clear:
      for (const Word& w : ClearWords) {
        if (w.Code == c) return w.Words;
      }
      [[fallthrough]];  // every other letter as nato says it
    case SpokenForm::Nato:
      if (c >= 'A' && c <= 'Z') return NatoWords[static_cast<std::size_t>(c - 'A')];
      break;
  }
  return std::nullopt;
}

}  // namespace speech::synth
