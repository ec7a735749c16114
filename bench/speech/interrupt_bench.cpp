// The editor with --interrupt on a pty, through the real PLAYMODL into a
// sound server of its own (a null sink, recorded from its monitor): a base
// is typed, and 120 ms into its sound (of about 250 ms) a second key cuts
// it short. Per cut, from the second key: when the cut sound falls silent
// at the sink, and, when that key is a base, when the first sample of its
// own sound arrives. A cutting key that is Left (silent with speech as
// typed) gives the silence alone; then Right takes the position back.
//   interrupt_bench [rounds] [pulseaudio|pipewire]
//       rounds of each kind of cut (10 by default)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child.h"
#include "monitor.h"
#include "ptyprogram.h"

namespace {

using bench::Clock;
namespace pt = playmodl_test;
using bench_speech::Recorder;
using Timed = std::vector<std::pair<Clock::time_point, std::int16_t>>;

constexpr int Audible = 300;      // as the recorder's bursts count a sample
constexpr int Tolerance = 64;     // a recorded sample that far from the sound's is no longer the sound
constexpr std::size_t Aligned = 1000;  // samples that must agree for the sound to be found

struct Cut {
  std::optional<double> Onset;   // ms from the first key to the first sound's first sample
  std::optional<double> Silent;  // ms from the cutting key to where the recording stops being the first sound
  std::optional<double> Next;    // ms from the cutting key to the next sound's first audible sample
  bool Whole = false;            // the first sound was heard to its end: not cut
};

bool Follows(const Timed& samples, std::size_t at, const std::vector<std::int16_t>& sound, std::size_t k) {
  return at + k < samples.size() && std::abs(samples[at + k].second - sound[k]) <= Tolerance;
}

// The first sound found in the recording from the first key on, sample for
// sample as PLAYMODL makes it; where the recording stops following it; and
// the first audible sample after that.
Cut Measure(const Timed& samples, const std::vector<std::int16_t>& sound, Clock::time_point first,
            Clock::time_point key) {
  Cut cut;
  std::size_t n = 0;
  while (n < samples.size() && samples[n].first < first) ++n;
  std::optional<std::size_t> start;
  for (; n < samples.size() && !start; ++n) {
    std::size_t k = 0;
    while (k < Aligned && Follows(samples, n, sound, k)) ++k;
    if (k == Aligned) start = n;
  }
  if (!start) return cut;
  cut.Onset = bench::Millis(samples[*start].first - first);
  std::size_t k = 0;
  while (k < sound.size() && Follows(samples, *start, sound, k)) ++k;
  if (k == sound.size()) {
    cut.Whole = true;
    return cut;
  }
  n = *start + k;
  cut.Silent = bench::Millis(samples[n].first - key);
  while (n < samples.size() && std::abs(samples[n].second) >= Audible) ++n;  // a next sound at once: after its first quiet sample
  while (n < samples.size() && std::abs(samples[n].second) < Audible) ++n;
  if (n < samples.size()) cut.Next = bench::Millis(samples[n].first - key);
  return cut;
}

struct Stats {
  std::vector<double> Values;
  void Add(std::optional<double> v) {
    if (v) Values.push_back(*v);
  }
  std::string Shown() {
    if (Values.empty()) return "-";
    std::sort(Values.begin(), Values.end());
    char text[64];
    std::snprintf(text, sizeof text, "%.1f (%.1f to %.1f)", Values[Values.size() / 2], Values.front(), Values.back());
    return text;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 10;
  const auto system = argc > 2 ? pt::SoundSystemNamed(argv[2]) : pt::SoundSystem::PulseAudio;
  if (!system || rounds < 1) {
    std::fprintf(stderr, "usage: interrupt_bench [rounds] [pulseaudio|pipewire]\n");
    return 2;
  }
  pt::TempDir dir;
  pt::SpeechRuntime runtime;
  pt::PulseServer server;
  std::printf("through %s\n", pt::NameOf(*system));
  std::fflush(stdout);
  if (std::string why = pt::StartSoundServer(*system, dir.Path(), server); !why.empty()) {
    std::fprintf(stderr, "no sound server: %s\n", why.c_str());
    return 1;
  }
  Recorder recorder(server.ClientEnv);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::string buildDir = EDITOR_BUILD_DIR;
  const pt::EnvChanges env = runtime.Env(server.ClientEnv);
  const std::string config = (dir.Path() / "config").string();
  bench::PtyProgram editor({buildDir + "/nucleopad", "--interrupt"}, [&] {
    for (const auto& [name, value] : env) value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("PATH", "/usr/bin:/bin", 1);
    // The editor's emergency save on the hangup at the end lands here, not
    // in the folder the benchmark was started from.
    if (::chdir(dir.Path().c_str()) != 0) std::_Exit(127);
  });
  editor.Settle();
  editor.Send("\r\r\r\r");
  editor.Settle(std::chrono::milliseconds(500));
  struct Round {
    Clock::time_point First, Key;
    bool Base;
  };
  std::vector<Round> done;
  for (int r = 0; r < 2 * rounds; ++r) {
    const bool base = r % 2 == 1;
    Round round{Clock::now(), {}, base};
    editor.Send("A");
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    round.Key = Clock::now();
    editor.Send(base ? "C" : "\x1b[D");
    editor.Settle(std::chrono::milliseconds(600));
    if (!base) {
      // Back to where the next base goes, which shows nothing when the
      // cursor stands past the line's end.
      editor.Send("\x1b[C");
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    done.push_back(round);
  }
  editor.Send("\x1b");
  editor.Settle();
  editor.Send("\r");
  editor.Wait();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  // The first base's sound as PLAYMODL makes it, to follow at the sink.
  const std::string wav = (dir.Path() / "a.wav").string();
  pt::RunProgram({pt::PlaymodlPath(), "/V100", "/R25", "/S", "A"}, {{"PLAYMODL_WAV", wav}, {"PLAYMODL_SAY", "letters"}});
  const std::optional<pt::Wav> a = pt::ReadWav(wav);
  if (!a || a->Samples.size() < Aligned) {
    std::fprintf(stderr, "PLAYMODL made no sound of A\n");
    return 1;
  }
  const Timed samples = recorder.Timed();
  Stats onset, silentByLeft, silentByBase, next;
  int whole = 0, unfound = 0;
  for (const Round& round : done) {
    const Cut cut = Measure(samples, a->Samples, round.First, round.Key);
    if (!cut.Onset) ++unfound;
    if (cut.Whole) ++whole;
    onset.Add(cut.Onset);
    (round.Base ? silentByBase : silentByLeft).Add(cut.Silent);
    if (round.Base) next.Add(cut.Next);
  }
  std::printf("%d cuts of each kind, ms from the cutting key, median (least to most):\n", rounds);
  std::printf("  (a base typed, uncut, to its first sample:  %s)\n", onset.Shown().c_str());
  std::printf("  cut by Left, to the cut sound's silence:   %s\n", silentByLeft.Shown().c_str());
  std::printf("  cut by a base, to the cut sound's silence:  %s\n", silentByBase.Shown().c_str());
  std::printf("  cut by a base, to its own first sample:     %s\n", next.Shown().c_str());
  if (whole > 0) std::printf("  %d of the first sounds were heard whole, not cut\n", whole);
  if (unfound > 0) std::printf("  %d of the first sounds were not found at the sink\n", unfound);
  return 0;
}
