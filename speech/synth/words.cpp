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

// Each base with a vowel of its own, so that no two share the "ee" of the
// letters C, G and T; C keeps its name, "see". The word "ah" is the letter
// R's "ar" in this voice, so A's "ah" is given as espeak-ng's long open
// vowel a:. The word "too" carries this voice's fronted long u:, which in
// babble is heard as C's "ee" or G's "oh"; T is given as the short, fully
// back u, a "too" no longer than the letter. "Too" still sounds like the
// digit 2, so the digits are said as digits. Each word ends in a comma:
// said as a clause that goes on rather than a sentence's falling end, the
// bases are told apart more often, the short A above all, and no longer.
constexpr std::array<Word, 14> ClearWords = {{{'A', "[['a:]],"},
                                              {'G', "go,"},
                                              {'T', "[[t'u]],"},
                                              {'U', "oo,"},
                                              {'0', "digit zero,"},
                                              {'1', "digit one,"},
                                              {'2', "digit two,"},
                                              {'3', "digit three,"},
                                              {'4', "digit four,"},
                                              {'5', "digit five,"},
                                              {'6', "digit six,"},
                                              {'7', "digit seven,"},
                                              {'8', "digit eight,"},
                                              {'9', "digit nine,"}}};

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

std::optional<std::string_view> FormWords(std::uint8_t code, SpokenForm form) {
  const char c = Capital(code);
  switch (form) {
    case SpokenForm::Letters:
      break;
    case SpokenForm::Clear:
      for (const Word& w : ClearWords) {
        if (w.Code == c) return w.Words;
      }
      break;
    case SpokenForm::Nato:
      if (c >= 'A' && c <= 'Z') return NatoWords[static_cast<std::size_t>(c - 'A')];
      break;
  }
  return std::nullopt;
}

}  // namespace speech::synth
