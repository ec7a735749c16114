// playmodl-speech: PLAYMODL's speech program, which PLAYMODL runs in its place.
//   playmodl-speech /V<volume> /R<speed> /S <character>   speaks by itself
//   playmodl-speech --serve                               the speech server
//   playmodl-speech --make-speech                         the server's espeak-ng helper
// Speaking by itself it plays through PulseAudio's own API, the whole sound
// in one write, and ends when the stream's timing says the last sample has
// been played; with no PulseAudio, through pcaudiolib (ALSA). With
// PLAYMODL_WAV naming a file, the sound goes there as a WAV file instead.
// Every wait has a limit: a sound server that does not answer, or does not
// play the sound by its length and a margin, ends it with exit code 1.
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "speech/output/alsa.h"
#include "speech/output/pulse.h"
#include "speech/output/wavfile.h"
#include "speech/programs/switches.h"
#include "speech/protocol/limits.h"
#include "speech/protocol/link.h"
#include "speech/server/server.h"
#include "speech/synth/espeak.h"
#include "speech/synth/helper.h"
#include "speech/synth/shaping.h"

namespace {

using namespace speech;
using namespace speech::protocol;  // the limits
using output::AlsaOutput;
using output::PulseOutput;

void Complain(const std::string& message) { std::fprintf(stderr, "PLAYMODL: %s\n", message.c_str()); }

bool WriteFile(const char* path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

std::chrono::milliseconds LengthOf(std::span<const std::int16_t> sound, int sampleRate) {
  return std::chrono::milliseconds(static_cast<long long>(sound.size()) * 1000 / sampleRate);
}

// Plays and waits until the stream says the last sample has been played;
// empty then, else why not.
std::string PlayThroughPulse(PulseOutput& pulse, std::span<const std::int16_t> sound, int sampleRate) {
  if (sound.empty()) return {};
  const auto limit = PulseOutput::Clock::now() + LengthOf(sound, sampleRate) + PlayMargin;
  if (!pulse.Play(sound)) return pulse.Answering() ? pulse.Error() : "the sound server does not answer";
  for (;;) {
    const auto until = pulse.UntilPlayed();
    if (!until) return pulse.Answering() ? pulse.Error() : "the sound server does not answer";
    if (*until <= CloseEnough) return {};
    if (PulseOutput::Clock::now() + *until > limit) return "the sound server did not play the sound in time";
    std::this_thread::sleep_for(*until);
  }
}

// pcaudiolib's calls wait as long as the device makes them: past the limit,
// the program ends (a signal handler can only write and exit).
void OnDeviceHangs(int) {
  constexpr char Message[] = "PLAYMODL: sound device: it does not answer\n";
  [[maybe_unused]] const ssize_t ignored = write(2, Message, sizeof(Message) - 1);
  _exit(1);
}

void LimitDevice(std::chrono::milliseconds limit) {
  signal(SIGALRM, OnDeviceHangs);
  itimerval timer{};
  timer.it_value.tv_sec = static_cast<time_t>(limit.count() / 1000);
  timer.it_value.tv_usec = static_cast<suseconds_t>(limit.count() % 1000 * 1000);
  setitimer(ITIMER_REAL, &timer, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  if (words.size() == 1 && words[0] == "--serve") return server::Serve(ServerLockFd);
  if (words.size() == 1 && words[0] == synth::EspeakHelper::HelperSwitch) {
    synth::RunHelper(synth::EspeakHelper::HelperFd);
  }
  const programs::ParsedSwitches parsed = programs::ParseSwitches(words);
  if (!parsed.Parsed) {
    Complain(parsed.Error + " (usage: PLAYMODL /V<1-100> /R<1-255> /S <character>)");
    return 2;
  }
  std::string formError;
  const std::optional<SpokenForm> form = programs::AskedForm(formError);
  if (!form) {
    Complain(formError);
    return 2;
  }
  Speak request = *parsed.Parsed;
  request.Form = *form;
  const char* wavPath = std::getenv("PLAYMODL_WAV");
  const bool toFile = wavPath != nullptr && *wavPath != '\0';

  // Connecting to the sound server takes as long as starting espeak-ng, so
  // the two happen side by side.
  std::optional<PulseOutput> pulse;
  if (!toFile) {
    pulse.emplace(synth::ExpectedSampleRate, false);
    pulse->Start();
  }

  int status = 0;
  std::vector<std::int16_t> samples;
  int sampleRate = 0;
  {
    synth::Espeak espeak;
    if (espeak.Error().empty()) {
      sampleRate = espeak.SampleRate();
      samples = espeak.Speak(request.Character, synth::EspeakRate(request.Speed), request.Number, request.Form);
    } else {
      Complain(espeak.Error());
      status = 1;
    }
  }
  if (status != 0) return status;

  const std::vector<std::int16_t> sound = synth::Shaped(samples, sampleRate, request.Volume);

  if (toFile) {
    if (!WriteFile(wavPath, output::WavFile(sound, sampleRate))) {
      Complain(std::string("cannot write ") + wavPath);
      return 1;
    }
    return 0;
  }

  if (sampleRate != synth::ExpectedSampleRate) {
    pulse.emplace(sampleRate, false);
    pulse->Start();
  }
  const PulseOutput::State state = pulse->WaitSettled(PulseOutput::Clock::now() + PulseSettleLimit);
  if (state == PulseOutput::State::Ready) {
    const std::string error = PlayThroughPulse(*pulse, sound, sampleRate);
    if (error.empty()) return 0;
    Complain("sound device: " + error);
    return 1;
  }
  if (state == PulseOutput::State::Connecting) {
    // A server that is there but does not answer: ALSA would go to it too.
    Complain("no sound device: the sound server does not answer");
    return 1;
  }
  pulse.reset();

  // No PulseAudio: ALSA, through the library espeak-ng plays with itself.
  AlsaOutput device;
  LimitDevice(DeviceOpenLimit);
  if (const std::string error = device.Open(sampleRate); !error.empty()) {
    Complain("no sound device: " + error);
    return 1;
  }
  LimitDevice(LengthOf(sound, sampleRate) + PlayMargin + DeviceOpenLimit);
  if (const std::string error = device.Play(sound); !error.empty()) {
    Complain("sound device: " + error);
    return 1;
  }
  return 0;
}
