// The choice of output, and playing a sound to its end.
#include "speech/output/output.h"

#include <thread>

#include "speech/output/alsa.h"
#include "speech/output/pulse.h"
#include "speech/protocol/limits.h"

namespace speech::output {

std::unique_ptr<Output> StartOutput(int sampleRate, Use use) {
  auto pulse = std::make_unique<PulseOutput>(sampleRate, use == Use::Server);
  pulse->Start();
  return pulse;
}

std::unique_ptr<Output> Settled(std::unique_ptr<Output> started, int sampleRate, Clock::time_point deadline,
                                std::string& why) {
  switch (started->WaitSettled(deadline)) {
    case Output::State::Ready:
      return started;
    case Output::State::Connecting:
      why = NotAnswering;
      return nullptr;
    case Output::State::Failed:
      break;
  }
  // The failed output is destroyed first, so it and the ALSA output never exist together.
  started.reset();
  auto alsa = std::make_unique<AlsaOutput>(sampleRate);
  if (alsa->Current() == Output::State::Ready) return alsa;
  why = alsa->Error();
  return nullptr;
}

std::string PlayToEnd(Output& output, std::span<const std::int16_t> sound, int sampleRate) {
  if (sound.empty()) return {};
  // Counted from before Play, so time spent handing the sound over uses it up: 36000 samples at
  // 24000 a second allow 1500 ms plus PlayMargin.
  const auto limit = Clock::now() + LengthOf(sound, sampleRate) + protocol::PlayMargin;
  auto why = [&output] {
    return output.Answering() ? output.Error() : std::string(NotAnswering);
  };
  if (!output.Play(sound)) return why();
  for (;;) {
    const auto until = output.UntilPlayed();
    if (!until) return why();
    if (*until <= protocol::CloseEnough) return {};
    // Compares the expected end, not the present time, so it gives up without first sleeping past
    // the limit.
    if (Clock::now() + *until > limit) return "the sound server did not play the sound in time";
    // The output is asked again after each sleep, since its estimate may have grown meanwhile;
    // only a remainder within CloseEnough counts as played.
    std::this_thread::sleep_for(*until);
  }
}

}  // namespace speech::output
