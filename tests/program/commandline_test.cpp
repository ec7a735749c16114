// The real editor's command line, run on a terminal of the test's own: what
// it prints and its exit code, and that a command line or a file it refuses
// leaves the terminal untouched: not one byte written to it, its modes as
// they were, nothing written to the folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "program/cmdline.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_literals;
using Clock = std::chrono::steady_clock;

struct Ran {
  int ExitCode = -1;  // -1 when it did not end by itself
  std::string Stdout;
  std::string Stderr;
  std::string Terminal;  // every byte written to the terminal
  bool ModesKept = false;
};

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Appends what a descriptor has; false once it is at its end.
bool Drain(int fd, std::string& out) {
  std::array<char, 4096> buffer;
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n > 0) {
      out.append(buffer.data(), static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    return false;
  }
}

// Runs the editor in a folder with a new terminal as its controlling
// terminal and standard input, standard output and error into pipes. With
// stopWhenDrawn, it is sent SIGTERM once it has drawn on the terminal.
Ran RunOnTerminal(const std::vector<std::string>& args, const fs::path& dir, bool stopWhenDrawn = false) {
  Ran ran;
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return ran;
  std::array<char, 128> name{};
  if (::ptsname_r(master, name.data(), name.size()) != 0) return ran;
  winsize size{25, 80, 0, 0};
  ::ioctl(master, TIOCSWINSZ, &size);
  int slave = ::open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios before{};
  ::tcgetattr(slave, &before);
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return ran;

  std::vector<std::string> words = args;
  words.insert(words.begin(), NUCLEOPAD_PATH);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    int tty = ::open(name.data(), O_RDWR);  // becomes the controlling terminal
    if (tty < 0 || ::dup2(tty, 0) < 0 || ::dup2(out[1], 1) < 0 || ::dup2(err[1], 2) < 0 ||
        ::chdir(dir.c_str()) != 0)
      ::_exit(126);
    ::setenv("TERM", "xterm-256color", 1);
    ::setenv("XDG_CONFIG_HOME", (dir.string() + ".config").c_str(), 1);  // the test's, made when asked for
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  for (int fd : {master, out[0], err[0]}) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

  bool outOpen = true, errOpen = true, ended = false, stopped = false;
  int status = 0;
  const Clock::time_point limit = Clock::now() + 20s;
  Clock::time_point lastDrawn{};
  while ((outOpen || errOpen || !ended) && Clock::now() < limit) {
    std::array<pollfd, 3> fds{{{master, POLLIN, 0}, {out[0], POLLIN, 0}, {err[0], POLLIN, 0}}};
    ::poll(fds.data(), fds.size(), 20);
    const std::size_t drawn = ran.Terminal.size();
    Drain(master, ran.Terminal);
    if (ran.Terminal.size() != drawn) lastDrawn = Clock::now();
    if (outOpen) outOpen = Drain(out[0], ran.Stdout);
    if (errOpen) errOpen = Drain(err[0], ran.Stderr);
    if (!ended && ::waitpid(child, &status, WNOHANG) == child) ended = true;
    if (stopWhenDrawn && !stopped && !ran.Terminal.empty() && Clock::now() - lastDrawn > 300ms) {
      ::kill(child, SIGTERM);
      stopped = true;
    }
  }
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  } else if (WIFEXITED(status)) {
    ran.ExitCode = WEXITSTATUS(status);
  }
  Drain(master, ran.Terminal);
  termios after{};
  ::tcgetattr(slave, &after);
  ran.ModesKept = SameModes(before, after);
  for (int fd : {master, slave, out[0], err[0]}) ::close(fd);
  return ran;
}

class Folder {
 public:
  Folder() {
    char pattern[] = "/tmp/nucleopad-cmdline-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
    fs::remove_all(ConfigHome(), ec);
  }
  // XDG_CONFIG_HOME for the editor run in the folder.
  fs::path ConfigHome() const { return path_.string() + ".config"; }
  const fs::path& Path() const { return path_; }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) names.insert(entry.path().filename().string());
    return names;
  }

 private:
  fs::path path_;
};

TEST(CommandLine, HelpOnStandardOutput) {
  Folder folder;
  Ran ran = RunOnTerminal({"--help"}, folder.Path());
  EXPECT_EQ(ran.ExitCode, 0);
  EXPECT_EQ(ran.Stdout, core::HelpText());
  EXPECT_EQ(ran.Stderr, "");
  EXPECT_EQ(ran.Terminal, "");
  EXPECT_TRUE(ran.ModesKept);
}

TEST(CommandLine, VersionOnStandardOutput) {
  Folder folder;
  Ran ran = RunOnTerminal({"--version"}, folder.Path());
  EXPECT_EQ(ran.ExitCode, 0);
  EXPECT_EQ(ran.Stdout, "nucleopad " NUCLEOPAD_VERSION "\n");
  EXPECT_EQ(ran.Stderr, "");
  EXPECT_EQ(ran.Terminal, "");
}

struct Refusal {
  const char* Name;
  std::vector<std::string> Args;
  std::string FileName;  // a file made in the folder first, if named
  std::string FileBytes;
  std::string Stderr;    // "{config}" standing for XDG_CONFIG_HOME
};

// The configuration file, made in XDG_CONFIG_HOME rather than the folder.
const std::string Config = "nucleopad/nucleopad.conf";

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.Name; }

class Refused : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refused, OneLineExitTwoTerminalUntouched) {
  const Refusal& r = GetParam();
  Folder folder;
  const fs::path file = (r.FileName.starts_with(Config) ? folder.ConfigHome() : folder.Path()) / r.FileName;
  if (r.FileName.ends_with("/")) {
    fs::create_directories(file);
  } else if (!r.FileName.empty()) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << r.FileBytes;
  }
  const std::set<std::string> names = folder.Names();
  Ran ran = RunOnTerminal(r.Args, folder.Path());
  std::string expected = r.Stderr;
  if (const std::size_t at = expected.find("{config}"); at != std::string::npos)
    expected.replace(at, 8, folder.ConfigHome().string());
  EXPECT_EQ(ran.ExitCode, 2);
  EXPECT_EQ(ran.Stderr, expected);
  EXPECT_EQ(ran.Stdout, "");
  EXPECT_EQ(ran.Terminal, "");
  EXPECT_TRUE(ran.ModesKept);
  EXPECT_EQ(folder.Names(), names);  // nothing written
}

const std::string Usage =
    "Usage: nucleopad [--help] [--version] [--] [FILE]\n"
    "       nucleopad --read [--from N] [--group N] [--speed S] [--volume V] [--] FILE\n"
    "Try \"nucleopad --help\" for more.\n";

INSTANTIATE_TEST_SUITE_P(
    Table, Refused,
    ::testing::Values(
        Refusal{"UnknownOption", {"-x"}, "", "", "nucleopad: unknown option \"-x\"\n" + Usage},
        Refusal{"UnknownLongOption", {"--speak"}, "", "", "nucleopad: unknown option \"--speak\"\n" + Usage},
        Refusal{"TwoFiles", {"a.seq", "b.seq"}, "", "", "nucleopad: one file at a time: \"a.seq\" and \"b.seq\"\n" + Usage},
        Refusal{"DashDashBeforeANameWithADash", {"--", "-bad.seq"}, "-bad.seq", "AC\tG",
                "nucleopad: -bad.seq: line 1, column 3: a control character (byte 9)\n"},
        Refusal{"AFolder", {"folder"}, "folder/", "", "nucleopad: folder: Is a directory\n"},
        Refusal{"ThroughAFile", {"plain/seq.txt"}, "plain", "ACGT", "nucleopad: plain/seq.txt: Not a directory\n"},
        Refusal{"OneCellTooMany", {"big.seq"}, "big.seq", std::string(10001, 'A') + " ",
                "nucleopad: big.seq: 10001 cells; the editor holds at most 10000\n"},
        Refusal{"AControlByte", {"seq.txt"}, "seq.txt", ">seq.txt\r\n    1 ACGT\r\n    5 A\0C"s,
                "nucleopad: seq.txt: line 3, column 8: a control character (byte 0)\n"},
        Refusal{"ACtrlZBeforeTheEnd", {"seq.txt"}, "seq.txt", "ACGT\x1a\r\n",
                "nucleopad: seq.txt: line 1, column 5: a Ctrl-Z before the end of the file\n"},
        Refusal{"LabelsThatDoNotCountUp", {"seq.txt"}, "seq.txt", ">seq.txt\r\n    1 ACGT\r\n    4 AC ",
                "nucleopad: seq.txt: line 3: the line label \"    4 \" does not count up (it should be \"    5 \")\n"},
        Refusal{"ANameWithALineBreakStaysOnOneLine", {"bad\nname"}, "bad\nname", "\x01",
                "nucleopad: bad\\x0Aname: line 1, column 1: a control character (byte 1)\n"},
        Refusal{"ASecondRecord", {"two.fa"}, "two.fa", ">one\nACGT\n>two\nGGCC\n",
                "nucleopad: two.fa: line 3: a second \">\" record; a file holds one sequence\n"},
        Refusal{"ReadABadFile", {"--read", "seq.txt"}, "seq.txt", "ACGT\x1a\r\n",
                "nucleopad: seq.txt: line 1, column 5: a Ctrl-Z before the end of the file\n"},
        Refusal{"ReadAMissingFile", {"--read", "none.txt"}, "", "", "nucleopad: none.txt: No such file or directory\n"},
        Refusal{"ReadFromPastTheEnd", {"--read", "--from", "5", "seq.txt"}, "seq.txt", "ACGT",
                "nucleopad: --from 5: seq.txt has 4 bases\n"},
        Refusal{"ReadInGroupsTooLarge", {"--read", "--group=61", "seq.txt"}, "seq.txt", "ACGT",
                "nucleopad: --group must be 1 to 60, not \"61\"\n" + Usage},
        Refusal{"AnUnknownSpokenForm", {"--say", "loud"}, "", "",
                "nucleopad: --say must be letters, clear or nato, not \"loud\"\n" + Usage},
        Refusal{"ReadInAnUnknownSpokenForm", {"--read", "--say=Clear", "seq.txt"}, "seq.txt", "ACGT",
                "nucleopad: --say must be letters, clear or nato, not \"Clear\"\n" + Usage},
        Refusal{"AConfigurationKeyUnknown", {}, Config, "say = clear\n\n# colours\ncolour = red\n",
                "nucleopad: {config}/" + Config + ":4: unknown key \"colour\"\n"},
        Refusal{"AConfigurationFormUnknown", {"--read", "seq.txt"}, Config, "say = loud",
                "nucleopad: {config}/" + Config + ":1: say must be letters, clear or nato, not \"loud\"\n"},
        Refusal{"AConfigurationLineWrongEvenWithSay", {"--say", "clear"}, Config, "say clear\n",
                "nucleopad: {config}/" + Config + ":1: not key = value: \"say clear\"\n"},
        Refusal{"AConfigurationThatCannotBeRead", {}, Config + "/", "",
                "nucleopad: {config}/" + Config + ": Is a directory\n"}),
    [](const ::testing::TestParamInfo<Refusal>& param) { return std::string(param.param.Name); });

// The check above can fail: a file it opens has the editor draw on the
// terminal, and a shutdown gives the terminal back as it was.
TEST(CommandLine, AFileItOpensTakesTheTerminal) {
  Folder folder;
  std::ofstream(folder.Path() / "seq.txt", std::ios::binary) << ">seq.txt\r\n    1 ACGT\r\n    5 AC ";
  Ran ran = RunOnTerminal({"seq.txt"}, folder.Path(), true);
  EXPECT_NE(ran.Terminal.find("Toggle"), std::string::npos);
  EXPECT_EQ(ran.ExitCode, 1);
  EXPECT_TRUE(ran.ModesKept);
  EXPECT_EQ(folder.Names(), std::set<std::string>{"seq.txt"});  // nothing was typed, nothing to save
}

}  // namespace
