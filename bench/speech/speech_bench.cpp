// How long PLAYMODL keeps the editor waiting for each base, against the
// espeak-ng command speaking the same letter in the same run.
//
//   speech_bench [runs]     (20 by default)
//
// For A, C, G and T at the defaults (/V100 /R25): the lengths of the sounds
// PLAYMODL and the espeak-ng command make; their wall times writing a WAV file
// (`espeak-ng -w`); their wall times playing through a PulseAudio null sink of
// the benchmark's own, PLAYMODL's against the length of its sound, and when
// PLAYMODL hands its first samples to the device. Then the time to give up without a sound device, and what loading
// the voice by its file saves over loading it by name.
#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "child.h"
#include "monitor.h"

namespace fs = std::filesystem;
using playmodl_test::EnvChanges;

namespace {

std::int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

struct Timed {
  std::int64_t StartNs = 0;  // on the monotonic clock, as the timing shim's notes
  double WallMs = 0;
  int ExitCode = -1;
};

// Spawn to exit, standard streams on /dev/null.
Timed TimedRun(const std::vector<std::string>& argv, const EnvChanges& env) {
  const bench_speech::Run r = bench_speech::Spawn(argv, env);
  Timed t;
  t.StartNs = std::chrono::duration_cast<std::chrono::nanoseconds>(r.Start.time_since_epoch()).count();
  if (r.End > r.Start) t.WallMs = std::chrono::duration<double, std::milli>(r.End - r.Start).count();  // it ran
  t.ExitCode = r.ExitCode;
  return t;
}

// The length of a WAV file's sound: its data chunk, 16-bit mono at its rate.
double WavMs(const fs::path& file) {
  const std::string bytes = playmodl_test::ReadAll(file);
  if (bytes.size() < 44) return 0;
  auto u32 = [&bytes](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
  };
  const std::uint32_t rate = u32(24);
  const std::size_t data = bytes.find("data", 12);
  if (rate == 0 || data == std::string::npos) return 0;
  // espeak-ng's own files may leave the chunk size open; the file's end is the truth.
  const std::size_t sampleBytes = bytes.size() - (data + 8);
  return static_cast<double>(sampleBytes / 2) * 1000.0 / rate;
}

struct Stats {
  double Median = 0;
  double Worst = 0;
};

Stats Summary(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.back()};
}

std::string Cell(const Stats& s) {
  std::array<char, 40> out{};
  std::snprintf(out.data(), out.size(), "%.1f (%.1f)", s.Median, s.Worst);
  return out.data();
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && access((fs::path(dir) / program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// One fresh process's time to load the default English voice, either way.
int VoiceLoad(const std::string& how) {
  espeak_ng_InitializePath(nullptr);
  espeak_ng_ERROR_CONTEXT context = nullptr;
  if (espeak_ng_Initialize(&context) != ENS_OK) return 1;
  espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
  const char* data = nullptr;
  espeak_Info(&data);
  const std::string file = std::string(data != nullptr ? data : "") + "/lang/gmw/en";
  const std::int64_t start = NowNs();
  const espeak_ng_STATUS status =
      how == "file" ? espeak_ng_SetVoiceByFile(file.c_str()) : espeak_ng_SetVoiceByName("en");
  const std::int64_t end = NowNs();
  std::printf("%.3f\n", static_cast<double>(end - start) / 1e6);
  espeak_ng_Terminate();
  return status == ENS_OK ? 0 : 1;
}

double VoiceLoadMs(const std::string& self, const std::string& how, const fs::path& out) {
  // The child prints its own time; its start-up is not part of it.
  std::vector<std::string> args = {self, "--voice-load", how};
  std::string cmd;
  for (const auto& a : args) cmd += "'" + a + "' ";
  cmd += "> '" + out.string() + "'";
  if (std::system(cmd.c_str()) != 0) return -1;
  return std::atof(playmodl_test::ReadAll(out).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--voice-load") return VoiceLoad(argv[2]);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const std::string playmodl = playmodl_test::PlaymodlPath();
  const std::string shim = TIMING_SHIM_PATH;
  const std::string self = fs::canonical("/proc/self/exe").string();
  playmodl_test::TempDir dir;
  const fs::path wav = dir.Path() / "sound.wav";
  const bool haveEspeak = OnPath("espeak-ng");

  playmodl_test::PulseServer server;
  const std::string serverError = playmodl_test::StartPulseServer(dir.Path() / "pulse", server);

  std::printf("PLAYMODL %s, %d runs of each; median (worst) in ms\n\n", playmodl.c_str(), runs);
  std::printf("| letter | sound: PLAYMODL | sound: espeak-ng | WAV file: PLAYMODL | WAV file: espeak-ng -w | ratio |"
              " playing: PLAYMODL | playing: espeak-ng | ratio | PLAYMODL over its sound |"
              " first samples to the device |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const std::string letter : {"A", "C", "G", "T"}) {
    std::vector<double> ours, theirs, ourSound, theirSound, playing, theirPlaying, over, firstWrite;
    for (int run = 0; run < runs; ++run) {
      const Timed t = TimedRun({playmodl, "/V100", "/R25", "/S", letter}, {{"PLAYMODL_WAV", wav.string()}});
      const double sound = WavMs(wav);
      ours.push_back(t.WallMs);
      ourSound.push_back(sound);
      if (haveEspeak) {
        const Timed e = TimedRun({"espeak-ng", "-w", wav.string(), letter}, {});
        theirs.push_back(e.WallMs);
        theirSound.push_back(WavMs(wav));
      }
      if (!serverError.empty()) continue;
      const Timed p = TimedRun({playmodl, "/V100", "/R25", "/S", letter}, server.ClientEnv);
      if (p.ExitCode == 0) {
        playing.push_back(p.WallMs);
        over.push_back(p.WallMs - sound);
      }
      if (haveEspeak) {
        const Timed e = TimedRun({"espeak-ng", letter}, server.ClientEnv);
        if (e.ExitCode == 0) theirPlaying.push_back(e.WallMs);
      }
      const fs::path notes = dir.Path() / "timing";
      fs::remove(notes);
      EnvChanges env = server.ClientEnv;
      env.emplace_back("LD_PRELOAD", shim);
      env.emplace_back("PLAYMODL_TIMING", notes.string());
      const Timed s = TimedRun({playmodl, "/V100", "/R25", "/S", letter}, env);
      std::istringstream lines(playmodl_test::ReadAll(notes));
      std::string what;
      long long ns = 0;
      while (lines >> what >> ns) {
        if (what == "write") firstWrite.push_back(static_cast<double>(ns - s.StartNs) / 1e6);
      }
    }
    auto cell = [](const std::vector<double>& v) { return v.empty() ? std::string("-") : Cell(Summary(v)); };
    auto ratio = [](const std::vector<double>& a, const std::vector<double>& b) {
      if (a.empty() || b.empty()) return std::string("-");
      std::array<char, 16> out{};
      std::snprintf(out.data(), out.size(), "%.2f", Summary(a).Median / Summary(b).Median);
      return std::string(out.data());
    };
    std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", letter.c_str(), cell(ourSound).c_str(),
                cell(theirSound).c_str(), cell(ours).c_str(), cell(theirs).c_str(), ratio(ours, theirs).c_str(),
                cell(playing).c_str(), cell(theirPlaying).c_str(), ratio(playing, theirPlaying).c_str(),
                cell(over).c_str(), cell(firstWrite).c_str());
  }
  if (!haveEspeak) std::printf("\n(no espeak-ng command on PATH: its columns are empty; bench/speech/run installs it)\n");
  if (!serverError.empty()) std::printf("\n(no PulseAudio server: %s)\n", serverError.c_str());

  // Giving up: no server at that address and an ALSA without devices.
  const fs::path noDevices = dir.Path() / "alsa.conf";
  { std::ofstream(noDevices) << "# no devices\n"; }
  std::vector<double> giveUp;
  for (int run = 0; run < runs; ++run) {
    const Timed t = TimedRun({playmodl, "/V100", "/R25", "/S", "A"},
                             {{"PLAYMODL_WAV", std::nullopt},
                              {"PULSE_SERVER", "unix:" + (dir.Path() / "none").string()},
                              {"ALSA_CONFIG_PATH", noDevices.string()}});
    if (t.ExitCode != 0) giveUp.push_back(t.WallMs);
  }
  std::printf("\nno sound device: ends in %s ms\n", Cell(Summary(giveUp)).c_str());

  std::vector<double> byFile, byName;
  for (int run = 0; run < runs; ++run) {
    byFile.push_back(VoiceLoadMs(self, "file", dir.Path() / "voice"));
    byName.push_back(VoiceLoadMs(self, "name", dir.Path() / "voice"));
  }
  std::printf("loading the voice: by its file %s ms, by the name \"en\" %s ms\n", Cell(Summary(byFile)).c_str(),
              Cell(Summary(byName)).c_str());
  server.Stop();
  return 0;
}
