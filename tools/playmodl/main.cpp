// PLAYMODL: speaks one character at a volume and speed, then ends.
//   PLAYMODL /V<volume> /R<speed> /S <character>
// With PLAYMODL_WAV naming a file, the sound goes there as a WAV file instead
// of to the sound device.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "device.h"
#include "sound.h"
#include "speech.h"
#include "switches.h"

namespace {

// espeak-ng's rate for every voice but MBROLA's, known before it starts so that
// the device opens while it does.
constexpr int ExpectedSampleRate = 22050;

void Complain(const std::string& message) { std::fprintf(stderr, "PLAYMODL: %s\n", message.c_str()); }

bool WriteFile(const char* path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace playmodl;
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  const ParsedSwitches parsed = ParseSwitches(words);
  if (!parsed.Parsed) {
    Complain(parsed.Error + " (usage: PLAYMODL /V<1-100> /R<1-255> /S <character>)");
    return 2;
  }
  const Request& request = *parsed.Parsed;
  const char* wavPath = std::getenv("PLAYMODL_WAV");
  const bool toFile = wavPath != nullptr && *wavPath != '\0';

  // Connecting to the sound server takes as long as starting espeak-ng, so
  // the two happen side by side.
  SoundDevice device;
  std::string deviceError;
  std::thread opener;
  if (!toFile) opener = std::thread([&] { deviceError = device.Open(ExpectedSampleRate); });

  int status = 0;
  std::vector<std::int16_t> samples;
  int sampleRate = 0;
  {
    Speaker speaker;
    if (speaker.Error().empty()) {
      sampleRate = speaker.SampleRate();
      samples = speaker.Speak(request.Character, EspeakRate(request.Speed));
    } else {
      Complain(speaker.Error());
      status = 1;
    }
  }
  if (opener.joinable()) opener.join();
  if (status != 0) return status;

  const SampleRange range = AudibleRange(samples, sampleRate);
  const std::span<std::int16_t> sound(samples.data() + range.Begin, range.End - range.Begin);
  ApplyGain(sound, VolumeGain(request.Volume));

  if (toFile) {
    if (!WriteFile(wavPath, WavFile(sound, sampleRate))) {
      Complain(std::string("cannot write ") + wavPath);
      return 1;
    }
    return 0;
  }

  if (deviceError.empty() && sampleRate != ExpectedSampleRate) deviceError = device.Open(sampleRate);
  if (!deviceError.empty()) {
    Complain("no sound device: " + deviceError);
    return 1;
  }
  if (const std::string error = device.Play(sound); !error.empty()) {
    Complain("sound device: " + error);
    return 1;
  }
  return 0;
}
