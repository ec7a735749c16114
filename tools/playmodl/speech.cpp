// espeak-ng in retrieval mode: the character's name into a buffer.
#include "speech.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "device.h"
#include "pc/cp437.h"
#include "sound.h"

namespace playmodl {

namespace {

// espeak-ng's file of the voice its command picks for "en". Loading it by file
// skips the scan of every voice file that a lookup by name starts with.
constexpr std::string_view VoiceFile = "/lang/gmw/en";
constexpr const char* VoiceName = "en";

std::vector<std::int16_t>* target = nullptr;

int Collect(short* wav, int count, espeak_EVENT*) {
  if (wav != nullptr && count > 0 && target != nullptr) target->insert(target->end(), wav, wav + count);
  return 0;  // go on
}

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

bool Audible(const std::vector<std::int16_t>& samples, int sampleRate) {
  const SampleRange r = AudibleRange(samples, sampleRate);
  return r.End > r.Begin;
}

}  // namespace

// espeak-ng 1.51 asks pcaudiolib for the default sound device while it starts,
// even when it only synthesises into memory: a connection to the sound server
// at every start, and a device opened when PLAYMODL_WAV says none may be. This
// definition stands in for pcaudiolib's (the dynamic linker binds espeak-ng's
// call to the program's own), so espeak-ng gets no device and never misses
// one; SoundDevice calls pcaudiolib's through DefaultDeviceFactory.
extern "C" __attribute__((visibility("default"))) audio_object* create_audio_device_object(const char*, const char*,
                                                                                        const char*) {
  return nullptr;
}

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
      [[fallthrough]];  // every other letter as nato says it
    case SpokenForm::Nato:
      if (c >= 'A' && c <= 'Z') return NatoWords[static_cast<std::size_t>(c - 'A')];
      break;
  }
  return std::nullopt;
}

Speaker::Speaker() {
  // The espeak_ng_ calls report their failures instead of printing them, so the
  // one line this program prints on failure is the only one.
  espeak_ng_InitializePath(nullptr);
  espeak_ng_ERROR_CONTEXT context = nullptr;
  espeak_ng_STATUS status = espeak_ng_Initialize(&context);
  espeak_ng_ClearErrorContext(&context);
  if (status == ENS_OK) status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
  if (status != ENS_OK) {
    std::array<char, 200> message{};
    espeak_ng_GetStatusCodeMessage(status, message.data(), message.size());
    error_ = std::string("espeak-ng could not start: ") + message.data();
    return;
  }
  started_ = true;
  sampleRate_ = espeak_ng_GetSampleRate();
  espeak_SetSynthCallback(Collect);
  const char* dataPath = nullptr;
  espeak_Info(&dataPath);
  bool loaded = false;
  if (dataPath != nullptr) {
    const std::string file = std::string(dataPath) + std::string(VoiceFile);
    loaded = espeak_ng_SetVoiceByFile(file.c_str()) == ENS_OK;
  }
  if (!loaded && espeak_ng_SetVoiceByName(VoiceName) != ENS_OK) error_ = "espeak-ng has no English voice";
}

Speaker::~Speaker() {
  if (started_) espeak_ng_Terminate();
}

std::vector<std::int16_t> Speaker::Speak(std::uint8_t code, int rate, std::int32_t number, SpokenForm form) {
  std::vector<std::int16_t> samples;
  if (!error_.empty()) return samples;
  target = &samples;
  espeak_ng_SetParameter(espeakRATE, rate, 0);
  if (number >= 0) {
    // Digits alone: read as the number they make.
    const std::string digits = std::to_string(number);
    espeak_ng_Synthesize(digits.c_str(), digits.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    target = nullptr;
    return samples;
  }
  if (const std::optional<std::string_view> words = FormWords(code, form)) {
    const std::string text(*words);
    espeak_ng_Synthesize(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8 | espeakPHONEMES,
                         nullptr, nullptr);
    target = nullptr;
    return samples;
  }
  // A single character given as a key name is spoken by its name, punctuation
  // included, and is never read as markup.
  espeak_ng_SpeakKeyName(SpokenText(code).c_str());
  if (!Audible(samples, sampleRate_)) {
    samples.clear();
    // Only hexadecimal digits go into this markup, never the character itself.
    std::array<char, 80> text{};
    std::snprintf(text.data(), text.size(), "symbol <say-as interpret-as=\"characters\">%x</say-as>",
                  static_cast<unsigned>(pc::Cp437ToUnicode(code)));
    espeak_ng_Synthesize(text.data(), std::strlen(text.data()) + 1, 0, POS_CHARACTER, 0,
                         espeakCHARS_UTF8 | espeakSSML, nullptr, nullptr);
  }
  target = nullptr;
  return samples;
}

}  // namespace playmodl
