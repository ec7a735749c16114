// espeak-ng in retrieval mode: the character's name into a buffer.
#include "speech/synth/espeak.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "pc/cp437.h"
#include "speech/synth/shaping.h"
#include "speech/synth/words.h"

namespace speech::synth {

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
// one; the ALSA output calls pcaudiolib's through DefaultDeviceFactory.
struct audio_object;
extern "C" __attribute__((visibility("default"))) audio_object* create_audio_device_object(const char*, const char*,
                                                                                        const char*) {
  return nullptr;
}

Espeak::Espeak() {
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

Espeak::~Espeak() {
  if (started_) espeak_ng_Terminate();
}

std::vector<std::int16_t> Espeak::Speak(std::uint8_t code, int rate, std::int32_t number, SpokenForm form,
                                        std::string_view words) {
  std::vector<std::int16_t> samples;
  if (!error_.empty()) return samples;
  target = &samples;
  espeak_ng_SetParameter(espeakRATE, rate, 0);
  if (!words.empty()) {
    const std::string text = SaidText(words);
    espeak_ng_Synthesize(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    target = nullptr;
    return samples;
  }
  if (number >= 0) {
    // Digits alone: read as the number they make.
    const std::string digits = std::to_string(number);
    espeak_ng_Synthesize(digits.c_str(), digits.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    target = nullptr;
    return samples;
  }
  if (const std::optional<std::string_view> formWords = FormWords(code, form)) {
    const std::string text(*formWords);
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

}  // namespace speech::synth
