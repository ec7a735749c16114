// PLAYMODL playing for real: a PulseAudio server of this test's own with a
// null sink (see StartPulseServer), the sink's monitor recorded with parec while PLAYMODL speaks the
// four bases one after another, and each base's sound found in the recording
// once, in order, with nothing else audible.
//
// Exits 77, which CTest counts as skipped, only when no server can be started
// on this machine; anything that goes wrong once one runs is a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "child.h"

namespace playmodl_test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

PulseServer* server = nullptr;

constexpr int Rate = PulseServer::Rate;

std::vector<std::int16_t> ReadRaw(const fs::path& file) {
  const std::string bytes = ReadAll(file);
  std::vector<std::int16_t> samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto lo = static_cast<unsigned char>(bytes[2 * i]);
    const auto hi = static_cast<unsigned char>(bytes[2 * i + 1]);
    samples[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | hi << 8));
  }
  return samples;
}

struct Match {
  std::size_t At = 0;
  double Correlation = 0;
};

// Where the sound fits the recording best, at or after from.
Match BestMatch(const std::vector<std::int16_t>& recording, const std::vector<std::int16_t>& sound,
                std::size_t from) {
  Match best;
  if (sound.empty() || recording.size() < sound.size()) return best;
  double soundEnergy = 0;
  for (std::int16_t v : sound) soundEnergy += static_cast<double>(v) * v;
  for (std::size_t at = from; at + sound.size() <= recording.size(); ++at) {
    double dot = 0;
    double energy = 0;
    for (std::size_t i = 0; i < sound.size(); ++i) {
      const double r = recording[at + i];
      dot += r * sound[i];
      energy += r * r;
    }
    const double c = energy > 0 ? dot / std::sqrt(energy * soundEnergy) : 0;
    if (c > best.Correlation) best = {at, c};
  }
  return best;
}

TEST(Playback, EachBaseReachesTheSinkOnceAndInOrder) {
  ASSERT_NE(server, nullptr);
  TempDir dir;
  const std::vector<std::string> bases = {"A", "C", "G", "T"};

  // What each base should sound like, from PLAYMODL itself.
  std::vector<std::vector<std::int16_t>> expected;
  for (const std::string& base : bases) {
    const fs::path wav = dir.Path() / (base + ".wav");
    const Outcome out = RunProgram({PlaymodlPath(), "/V100", "/R25", "/S", base}, {{"PLAYMODL_WAV", wav.string()}});
    ASSERT_EQ(out.ExitCode, 0) << out.Stderr;
    const std::optional<Wav> w = ReadWav(wav);
    ASSERT_TRUE(w && w->SampleRate == Rate && !w->Samples.empty());
    expected.push_back(w->Samples);
  }

  const fs::path raw = dir.Path() / "monitor.raw";
  const fs::path recorderLog = dir.Path() / "parec.log";
  Background recorder({"parec", "--device=" + server->Monitor(), "--format=s16le",
                       "--rate=" + std::to_string(Rate), "--channels=1", "--raw", "--latency-msec=10"},
                      server->ClientEnv, raw, recorderLog);
  ASSERT_TRUE(recorder.Started()) << "parec cannot be started (pulseaudio-utils)";
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(recorder.Running()) << ReadAll(recorderLog);

  for (const std::string& base : bases) {
    const Outcome out = RunProgram({PlaymodlPath(), "/V100", "/R25", "/S", base}, server->ClientEnv);
    EXPECT_EQ(out.ExitCode, 0) << base << ": " << out.Stderr;
    EXPECT_EQ(out.Stderr, "") << base;
  }
  std::this_thread::sleep_for(500ms);
  recorder.Stop();

  const std::vector<std::int16_t> recording = ReadRaw(raw);
  ASSERT_GT(recording.size(), static_cast<std::size_t>(Rate)) << "the recorder heard almost nothing";
  std::vector<bool> explained(recording.size(), false);
  std::size_t from = 0;
  for (std::size_t b = 0; b < bases.size(); ++b) {
    const Match m = BestMatch(recording, expected[b], from);
    EXPECT_GT(m.Correlation, 0.95) << bases[b] << " is not in the recording as PLAYMODL made it";
    std::printf("%s: at %.3f s of the recording, correlation %.4f\n", bases[b].c_str(),
                static_cast<double>(m.At) / Rate, m.Correlation);
    std::fill(explained.begin() + static_cast<std::ptrdiff_t>(m.At),
              explained.begin() + static_cast<std::ptrdiff_t>(m.At + expected[b].size()), true);
    from = m.At + expected[b].size();
  }
  // Nothing else was heard: no base twice, no click at the start or end.
  std::size_t stray = 0;
  for (std::size_t i = 0; i < recording.size(); ++i) {
    if (!explained[i] && std::abs(int{recording[i]}) > 200) ++stray;
  }
  EXPECT_LT(stray, static_cast<std::size_t>(Rate / 1000)) << "audible samples outside the four bases";
}

}  // namespace
}  // namespace playmodl_test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  playmodl_test::TempDir root;
  playmodl_test::PulseServer server;
  if (const std::string why = playmodl_test::StartPulseServer(root.Path(), server); !why.empty()) {
    std::printf("skipped: no PulseAudio server could be started here: %s\n", why.c_str());
    return 77;
  }
  playmodl_test::server = &server;
  const int result = RUN_ALL_TESTS();
  server.Process.Stop();
  return result;
}
