// The real PLAYMODL: the WAV files it writes, its answer to bad switches and to
// a machine without a sound device.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "child.h"

namespace playmodl_test {
namespace {

struct Measured {
  double Ms = 0;      // length
  double Rms = 0;
  int Peak = 0;
  double LeadMs = 0;  // before the first sample above 1% of the peak
  double TailMs = 0;  // after the last one
};

Measured Measure(const Wav& wav) {
  Measured m;
  const auto& s = wav.Samples;
  const double perMs = wav.SampleRate / 1000.0;
  m.Ms = static_cast<double>(s.size()) / perMs;
  double sum = 0;
  for (std::int16_t v : s) {
    sum += static_cast<double>(v) * v;
    m.Peak = std::max(m.Peak, std::abs(int{v}));
  }
  m.Rms = s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
  auto loud = [&m](std::int16_t v) { return std::abs(int{v}) * 100 > m.Peak; };
  const auto first = std::find_if(s.begin(), s.end(), loud);
  const auto last = std::find_if(s.rbegin(), s.rend(), loud);
  m.LeadMs = static_cast<double>(first - s.begin()) / perMs;
  m.TailMs = static_cast<double>(last - s.rbegin()) / perMs;
  return m;
}

class Program : public ::testing::Test {
 protected:
  std::filesystem::path WavPath() const { return dir_.Path() / "sound.wav"; }

  // PLAYMODL's WAV for the arguments, in the form named (none: PLAYMODL_SAY
  // not set); fails the test if it does not write one.
  Wav Speak(const std::vector<std::string>& args, const std::optional<std::string>& form = std::nullopt) {
    std::filesystem::remove(WavPath());
    std::vector<std::string> argv = {PlaymodlPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    const Outcome out = RunProgram(argv, {{"PLAYMODL_WAV", WavPath().string()}, {"PLAYMODL_SAY", form}});
    EXPECT_EQ(out.ExitCode, 0) << out.Stderr;
    EXPECT_EQ(out.Stderr, "");
    EXPECT_EQ(out.Stdout, "");
    const std::optional<Wav> wav = ReadWav(WavPath());
    EXPECT_TRUE(wav) << "no valid WAV file from PLAYMODL";
    return wav.value_or(Wav{});
  }

  Wav Speak(int volume, int speed, const std::string& character,
            const std::optional<std::string>& form = std::nullopt) {
    return Speak({"/V" + std::to_string(volume), "/R" + std::to_string(speed), "/S", character}, form);
  }

  // FNV-1a (64 bits) of the WAV file PLAYMODL writes, as the table of them holds it.
  std::string WavChecksum(int volume, int speed, const std::string& what, const std::optional<std::string>& form) {
    Speak(volume, speed, what, form);
    std::ifstream in(WavPath(), std::ios::binary);
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (char c; in.get(c);) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    std::array<char, 17> text{};
    std::snprintf(text.data(), text.size(), "%016llx", static_cast<unsigned long long>(hash));
    return text.data();
  }

  TempDir dir_;
};

TEST_F(Program, BasesAreSpokenShorterWhenFasterAndLouderWhenLouder) {
  constexpr std::array<int, 3> Speeds = {1, 25, 255};
  constexpr std::array<int, 3> Volumes = {1, 50, 100};
  for (const std::string base : {"A", "C", "G", "T"}) {
    std::array<std::array<Measured, 3>, 3> m{};  // [volume][speed]
    for (std::size_t v = 0; v < Volumes.size(); ++v) {
      for (std::size_t s = 0; s < Speeds.size(); ++s) {
        const Wav wav = Speak(Volumes[v], Speeds[s], base);
        const std::string what = base + " /V" + std::to_string(Volumes[v]) + " /R" + std::to_string(Speeds[s]);
        EXPECT_EQ(wav.SampleRate, 22050) << what;
        m[v][s] = Measure(wav);
        // Even the quietest volume is well above the silence of a 16-bit sample.
        EXPECT_GT(m[v][s].Rms, 40) << what;
        EXPECT_GT(m[v][s].Ms, 40) << what;
        EXPECT_LE(m[v][s].LeadMs, 10) << what;
        EXPECT_LE(m[v][s].TailMs, 10) << what;
      }
    }
    for (std::size_t v = 0; v < Volumes.size(); ++v) {
      EXPECT_GT(m[v][0].Ms, m[v][1].Ms * 1.5) << base << ": speed 1 against 25";
      EXPECT_GT(m[v][1].Ms, m[v][2].Ms * 1.5) << base << ": speed 25 against 255";
    }
    for (std::size_t s = 0; s < Speeds.size(); ++s) {
      EXPECT_GT(m[1][s].Rms, m[0][s].Rms * 2) << base << ": volume 50 against 1";
      EXPECT_GT(m[2][s].Rms, m[1][s].Rms * 2) << base << ": volume 100 against 50";
      // The speed changes how long, never how loud.
      EXPECT_NEAR(m[2][s].Ms, m[0][s].Ms, 0.1) << base;
    }
    // At the defaults a letter name is a short word, not a sentence with its pause.
    EXPECT_GT(m[2][1].Ms, 150) << base;
    EXPECT_LT(m[2][1].Ms, 400) << base;
  }
}

TEST_F(Program, CapitalAndSmallLettersSoundTheSame) {
  const std::vector<std::pair<std::string, std::string>> pairs = {
      {"A", "a"}, {"G", "g"}, {"\x90", "\x82"} /* É é */, {"\x80", "\x87"} /* Ç ç */};
  for (const auto& [capital, small] : pairs) {
    const Wav big = Speak(100, 25, capital);
    const Wav little = Speak(100, 25, small);
    EXPECT_EQ(big.Samples, little.Samples) << static_cast<int>(static_cast<unsigned char>(capital[0]));
  }
}

TEST_F(Program, PunctuationDigitsAndCodePageCharactersAreSpoken) {
  // Characters espeak-ng skips or reads as a pause in running text: each must
  // be heard as a word, and words of their own differ.
  std::vector<std::vector<std::int16_t>> seen;
  for (const std::string ch : {"*", ";", "$", ".", "<", "&", "1", "\x82", "\xE1", "\x9C", "\xB3", "\xDB"}) {
    const Wav wav = Speak(100, 25, ch);
    const Measured m = Measure(wav);
    const int code = static_cast<unsigned char>(ch[0]);
    EXPECT_GT(m.Ms, 100) << code;
    EXPECT_GT(m.Rms, 1000) << code;
    for (const auto& other : seen) EXPECT_NE(other, wav.Samples) << code;
    seen.push_back(wav.Samples);
  }
}

// A position, when a sequence is read back: "eleven", one word, longer than "one".
TEST_F(Program, AWholeNumberIsSpokenAsANumber) {
  const Wav one = Speak(100, 25, "1");
  const Wav eleven = Speak(100, 25, "11");
  const Wav big = Speak(100, 25, "10000");
  EXPECT_GT(Measure(eleven).Rms, 1000);
  EXPECT_GT(Measure(eleven).Ms, Measure(one).Ms);
  EXPECT_GT(Measure(big).Ms, Measure(eleven).Ms);
  EXPECT_LT(Measure(eleven).Ms, 700);  // a number, not its digits one by one
  EXPECT_EQ(eleven.Samples, Speak(100, 25, "11").Samples);
}

// Any other word after /S is said as words, the same in every form, at
// the volume asked: longer than a letter, and not the letters one by one.
TEST_F(Program, AShortTextIsSaidAsWords) {
  const Wav saved = Speak(100, 25, "saved");
  const Wav failed = Speak(100, 25, "save failed");
  const Wav letter = Speak(100, 25, "S");
  EXPECT_GT(Measure(saved).Rms, 1000);
  EXPECT_GT(Measure(saved).Ms, Measure(letter).Ms);
  EXPECT_GT(Measure(failed).Ms, Measure(saved).Ms);
  EXPECT_LT(Measure(saved).Ms, 900);  // a word, not s, a, v, e, d by their names
  EXPECT_EQ(Speak(100, 25, "saved").Samples, saved.Samples);
  for (const std::string form : {"clear", "nato"}) EXPECT_EQ(Speak(100, 25, "saved", form).Samples, saved.Samples) << form;
  EXPECT_LT(Measure(Speak(30, 25, "saved")).Rms, Measure(saved).Rms / 4);
  // Markup and phonemes are text like any other.
  EXPECT_GT(Measure(Speak(100, 25, "<b>[[a:]]")).Rms, 1000);
}

// The letters form is the sound PLAYMODL made before it had other forms,
// byte for byte: every character at the defaults, and the bases, digits and
// numbers at other speeds and volumes, with PLAYMODL_SAY unset and set.
TEST_F(Program, LettersAreSaidAsTheyAlwaysWere) {
  std::ifstream table(std::filesystem::path(__FILE__).parent_path() / "letters.fnv");
  ASSERT_TRUE(table);
  int rows = 0;
  for (std::string line; std::getline(table, line);) {
    if (line.starts_with("#")) continue;
    std::istringstream row(line);
    int volume = 0, speed = 0;
    std::string what, checksum;
    row >> volume >> speed >> what >> checksum;
    const std::string word =
        what.starts_with("#") ? what.substr(1) : std::string(1, static_cast<char>(std::stoi(what)));
    EXPECT_EQ(WavChecksum(volume, speed, word, std::nullopt), checksum) << line;
    if (what.size() <= 2 || speed != 25) {
      EXPECT_EQ(WavChecksum(volume, speed, word, "letters"), checksum) << line;
    }
    ++rows;
  }
  EXPECT_EQ(rows, 510);  // the whole table was read
}

// Every character a user types in a sequence: the bases, U and N, the other
// IUPAC codes and the digits.
constexpr std::string_view Typed = "ACGTUNRYSWKMBDHV0123456789";

// In every form no two of them sound the same, and a small letter is said
// as its capital.
TEST_F(Program, EveryTypedCharacterHasASoundOfItsOwnInEachForm) {
  for (const std::string form : {"letters", "clear", "nato"}) {
    std::vector<std::vector<std::int16_t>> said;
    for (const char c : Typed) said.push_back(Speak(100, 25, std::string(1, c), form).Samples);
    for (std::size_t a = 0; a < Typed.size(); ++a) {
      for (std::size_t b = a + 1; b < Typed.size(); ++b)
        EXPECT_NE(said[a], said[b]) << form << ": " << Typed[a] << " sounds as " << Typed[b];
    }
    for (const char c : {'a', 'g', 'n', 'v'})
      EXPECT_EQ(Speak(100, 25, std::string(1, c), form).Samples, said[Typed.find(static_cast<char>(c - 'a' + 'A'))])
          << form << " " << c;
  }
}

// How long each form's bases may be against the letters' at every speed:
// clear keeps pace with them (each base at most 1.2 times its letter, the
// four together at most 1.1 times), nato's words are longer.
TEST_F(Program, EachFormsBasesAreWithinTheirLengths) {
  struct Bounds {
    std::string Form;
    double EachLeast, EachMost, FourMost;
  };
  const std::vector<Bounds> table = {{"clear", 0.6, 1.2, 1.1}, {"nato", 1.25, 3.0, 3.0}};
  for (const int speed : {25, 100, 200}) {
    for (const Bounds& b : table) {
      double four = 0, letters = 0;
      for (const std::string base : {"A", "C", "G", "T"}) {
        const double ms = Measure(Speak(100, speed, base, b.Form)).Ms;
        const double letter = Measure(Speak(100, speed, base, "letters")).Ms;
        EXPECT_GE(ms, letter * b.EachLeast) << b.Form << " " << base << " at speed " << speed;
        EXPECT_LE(ms, letter * b.EachMost) << b.Form << " " << base << " at speed " << speed;
        four += ms;
        letters += letter;
      }
      EXPECT_LE(four, letters * b.FourMost) << b.Form << " at speed " << speed;
    }
  }
}

// Each form in its own words: clear's bases its own, its other letters as
// nato says them; what is not a letter of the form is said as letters says it.
TEST_F(Program, EachFormSaysTheBasesInItsOwnWords) {
  const auto wav = [this](const std::string& form, const std::string& ch) { return Speak(100, 25, ch, form).Samples; };
  for (const std::string base : {"A", "C", "G", "T"}) {
    EXPECT_NE(wav("clear", base), wav("letters", base)) << base;
    EXPECT_NE(wav("clear", base), wav("nato", base)) << base;
    EXPECT_NE(wav("nato", base), wav("letters", base)) << base;
  }
  for (const std::string other : {"U", "N", "B", "Z"}) EXPECT_EQ(wav("clear", other), wav("nato", other)) << other;
  EXPECT_NE(wav("clear", "2"), wav("letters", "2"));
  EXPECT_EQ(wav("nato", "2"), wav("letters", "2"));
  for (const std::string form : {"clear", "nato"}) {
    for (const std::string other : {"*", "\x82", "11"})
      EXPECT_EQ(wav(form, other), wav("letters", other)) << form << " " << other;
  }
}

TEST_F(Program, AnUnknownFormEndsWithOneLineAndNoSound) {
  for (const std::string form : {"Clear", "loud", "clear "}) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"/V100", "/R25", "/S", "A"},
                                                 std::vector<std::string>{"--prepare"}}) {
      std::vector<std::string> argv = {PlaymodlPath()};
      argv.insert(argv.end(), args.begin(), args.end());
      const Outcome out = RunProgram(argv, {{"PLAYMODL_WAV", WavPath().string()}, {"PLAYMODL_SAY", form}});
      EXPECT_EQ(out.ExitCode, 2) << form;
      EXPECT_EQ(out.Stderr, "PLAYMODL: PLAYMODL_SAY must be letters, clear or nato, not \"" + form + "\"\n");
      EXPECT_FALSE(std::filesystem::exists(WavPath())) << form;
    }
  }
}

// PLAYMODL_SAY set but empty is as when it is not set: letters.
TEST_F(Program, AnEmptyFormIsLetters) {
  for (const std::string base : {"A", "T"}) {
    EXPECT_EQ(Speak(100, 25, base, "").Samples, Speak(100, 25, base).Samples) << base;
  }
}

TEST_F(Program, TheSameRequestGivesTheSameSamples) {
  EXPECT_EQ(Speak(37, 99, "T").Samples, Speak({"/V", "37", "/R$63", "/S", "T"}).Samples);
}

TEST_F(Program, BadSwitchesEndWithOneLineAndNoSound) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"/V0", "/R25", "/S", "A"},
      {"/V101", "/R25", "/S", "A"},
      {"/V100", "/R0", "/S", "A"},
      {"/V100", "/R256", "/S", "A"},
      {"/V100", "/R25"},
      {"/V100", "/R25", "/S"},
      {"/V100", "/R25", "/S", std::string(81, 'A')},
      {"/V100", "/R25", "/S", "A", "C"},
      {"/V", "/R25", "/S", "A"},
      {"/Q", "/V100", "/R25", "/S", "A"},
  };
  for (const auto& args : cases) {
    std::filesystem::remove(WavPath());
    std::vector<std::string> argv = {PlaymodlPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    const Outcome out = RunProgram(argv, {{"PLAYMODL_WAV", WavPath().string()}});
    std::string shown;
    for (const auto& a : args) shown += " " + a;
    EXPECT_NE(out.ExitCode, 0) << shown;
    EXPECT_EQ(out.Stdout, "") << shown;
    ASSERT_FALSE(out.Stderr.empty()) << shown;
    EXPECT_EQ(out.Stderr.rfind("PLAYMODL: ", 0), 0U) << out.Stderr;
    EXPECT_EQ(std::count(out.Stderr.begin(), out.Stderr.end(), '\n'), 1) << out.Stderr;
    EXPECT_EQ(out.Stderr.back(), '\n') << out.Stderr;
    EXPECT_FALSE(std::filesystem::exists(WavPath())) << shown;
  }
}

TEST_F(Program, AWavFileThatCannotBeWrittenIsReported) {
  const Outcome out = RunProgram({PlaymodlPath(), "/V100", "/R25", "/S", "A"},
                          {{"PLAYMODL_WAV", (dir_.Path() / "missing" / "sound.wav").string()}});
  EXPECT_NE(out.ExitCode, 0);
  EXPECT_EQ(std::count(out.Stderr.begin(), out.Stderr.end(), '\n'), 1) << out.Stderr;
  EXPECT_NE(out.Stderr.find("sound.wav"), std::string::npos) << out.Stderr;
}

TEST_F(Program, WithoutASoundDeviceItSaysSoInOneLine) {
  // No PulseAudio server at that address, and an ALSA with no devices at all.
  const std::filesystem::path noDevices = dir_.Path() / "alsa.conf";
  { std::ofstream(noDevices) << "# no devices\n"; }
  const Outcome out = RunProgram({PlaymodlPath(), "/V100", "/R25", "/S", "A"},
                          {{"PLAYMODL_WAV", std::nullopt},
                           {"PULSE_SERVER", "unix:" + (dir_.Path() / "no-server").string()},
                           {"ALSA_CONFIG_PATH", noDevices.string()}},
                          std::chrono::seconds(10));
  EXPECT_EQ(out.ExitCode, 1) << out.Stderr;
  EXPECT_EQ(out.Stdout, "");
  EXPECT_EQ(std::count(out.Stderr.begin(), out.Stderr.end(), '\n'), 1) << out.Stderr;
  EXPECT_EQ(out.Stderr.rfind("PLAYMODL: no sound device", 0), 0U) << out.Stderr;
}

// A speech server's folder that cannot be used: --prepare says which and
// why, the path's control characters escaped. Another user's folder needs
// root to make; without XDG_RUNTIME_DIR, it is nobody's /tmp/nucleopad-65534,
// made first by root, and PLAYMODL runs as nobody.
TEST_F(Program, PrepareSaysWhichFolderCannotBeUsedAndWhy) {
  namespace fs = std::filesystem;
  const fs::path runtime = dir_.Path() / "run\tx\xC2\x9B";
  const fs::path folder = runtime / "nucleopad";
  const std::string shown = (dir_.Path() / "run\\x09x\\xC2\\x9B" / "nucleopad").string();
  const fs::path nobodys = "/tmp/nucleopad-65534";
  enum class Made { OpenToOthers, File, OthersFolder, OthersInTmp };
  struct Case {
    Made What;
    std::string Said;
  };
  const std::vector<Case> cases = {
      {Made::OpenToOthers, shown + " is a folder other users may enter"},
      {Made::File, shown + " is not a folder"},
      {Made::OthersFolder, shown + " is another user's folder"},
      {Made::OthersInTmp, nobodys.string() + " is another user's folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Said);
    const bool asRoot = c.What == Made::OthersFolder || c.What == Made::OthersInTmp;
    if (asRoot && geteuid() != 0) continue;
    fs::remove_all(runtime);
    fs::create_directories(runtime);
    EnvChanges env = {{"XDG_RUNTIME_DIR", runtime.string()}};
    std::vector<std::string> argv = {PlaymodlPath(), "--prepare"};
    switch (c.What) {
      case Made::OpenToOthers:
      case Made::OthersFolder:
        fs::create_directory(folder);
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
        if (c.What == Made::OpenToOthers) fs::permissions(folder, fs::perms::others_exec, fs::perm_options::add);
        if (c.What == Made::OthersFolder) {
          ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
        }
        break;
      case Made::File:
        std::ofstream(folder) << "";
        break;
      case Made::OthersInTmp:
        if (fs::exists(fs::symlink_status(nobodys))) continue;  // not this test's to change
        fs::create_directory(nobodys);
        fs::permissions(nobodys, fs::perms::owner_all, fs::perm_options::replace);
        env = {{"XDG_RUNTIME_DIR", std::nullopt}};
        argv.insert(argv.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
        break;
    }
    const Outcome out = RunProgram(argv, env);
    if (c.What == Made::OthersInTmp) fs::remove(nobodys);
    EXPECT_EQ(out.ExitCode, 1);
    EXPECT_EQ(out.Stderr, "PLAYMODL: no speech server could be started: " + c.Said + "\n");
    EXPECT_EQ(out.Stdout, "");
  }
}

// How many times PLAYMODL connects to a sound server listening at the socket
// while it runs; the server answers nothing and hangs up at once, so PLAYMODL
// then finds no device.
int ServerConnections(const std::filesystem::path& socketPath, const EnvChanges& env) {
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = socketPath.string();
  if (listener < 0 || path.size() >= sizeof(address.sun_path)) return -1;
  std::copy(path.begin(), path.end(), address.sun_path);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(listener, 8) != 0) {
    close(listener);
    return -1;
  }
  Background child({PlaymodlPath(), "/V100", "/R25", "/S", "A"}, env);
  int connections = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (bool running = true; running && std::chrono::steady_clock::now() < deadline;) {
    running = child.Running();
    for (int fd; (fd = accept(listener, nullptr, nullptr)) >= 0;) {
      ++connections;
      close(fd);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  close(listener);
  std::filesystem::remove(socketPath);
  return connections;
}

TEST_F(Program, WritingAWavFileOpensNoDevice) {
  const std::filesystem::path noDevices = dir_.Path() / "alsa.conf";
  { std::ofstream(noDevices) << "# no devices\n"; }
  const std::filesystem::path server = dir_.Path() / "server";
  const EnvChanges env = {{"PULSE_SERVER", "unix:" + server.string()}, {"ALSA_CONFIG_PATH", noDevices.string()}};

  EnvChanges toFile = env;
  toFile.emplace_back("PLAYMODL_WAV", WavPath().string());
  EXPECT_EQ(ServerConnections(server, toFile), 0);
  EXPECT_TRUE(ReadWav(WavPath()));

  // The same server is where playing goes, so the count above means something.
  EnvChanges playing = env;
  playing.emplace_back("PLAYMODL_WAV", std::nullopt);
  EXPECT_GE(ServerConnections(server, playing), 1);
}

}  // namespace
}  // namespace playmodl_test
