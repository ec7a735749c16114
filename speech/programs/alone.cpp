// Speaking alone.
#include "speech/programs/alone.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "speech/output/output.h"
#include "speech/output/wavfile.h"
#include "speech/programs/complain.h"
#include "speech/protocol/limits.h"
#include "speech/synth/espeak.h"
#include "speech/synth/shaping.h"

namespace speech::programs {

namespace {

// False when opening, writing or closing failed; a stream that did not open ignores the write. The
// close comes before the test because buffered bytes may fail only when flushed.
bool WriteFile(const char* path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int SpeakAlone(const protocol::Speak& request) {
  const char* wavPath = std::getenv("PLAYMODL_WAV");
  const bool toFile = wavPath != nullptr && *wavPath != '\0';

  // Connecting to the sound server takes as long as starting espeak-ng, so
  // the two happen side by side.
  std::unique_ptr<output::Output> out;
  // The real rate is known only once espeak-ng runs, so connecting begins with the expected one.
  // With a file, out stays null and the file branch returns before it is used.
  if (!toFile) out = output::StartOutput(synth::ExpectedSampleRate, output::Use::Alone);

  std::vector<std::int16_t> samples;
  int sampleRate = 0;
  {
    // The block ends this object's life before playback; samples and sampleRate outlive it.
    synth::Espeak espeak;
    if (!espeak.Error().empty()) {
      Complain(espeak.Error());
      return 1;
    }
    sampleRate = espeak.SampleRate();
    samples = espeak.Speak(request.Character, synth::EspeakRate(request.Speed), request.Number, request.Form,
                           request.Text);
  }
  const std::vector<std::int16_t> sound = synth::Shaped(samples, sampleRate, request.Volume);

  if (toFile) {
    if (WriteFile(wavPath, output::WavFile(sound, sampleRate))) return 0;
    Complain(std::string("cannot write ") + wavPath);
    return 1;
  }

  // Samples played at another rate would have the wrong pitch and speed, so a new output replaces
  // the first.
  if (sampleRate != synth::ExpectedSampleRate) out = output::StartOutput(sampleRate, output::Use::Alone);
  std::string why;
  // The limit counts from here, after the synthesis, not from when connecting began. A null result
  // means there is nothing to play through.
  out = output::Settled(std::move(out), sampleRate, output::Clock::now() + protocol::PulseSettleLimit, why);
  if (!out) {
    Complain("no sound device: " + why);
    return 1;
  }
  if (const std::string error = output::PlayToEnd(*out, sound, sampleRate); !error.empty()) {
    Complain("sound device: " + error);
    return 1;
  }
  return 0;
}

}  // namespace speech::programs
