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
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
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
// stopWhenDrawn, it is sent SIGTERM once it has drawn on the terminal. The
// locale given is its LC_ALL; program, when given, is a copy of the editor
// to run instead.
Ran RunOnTerminal(const std::vector<std::string>& args, const fs::path& dir, bool stopWhenDrawn = false,
                  const std::string& locale = {}, const std::string& program = NUCLEOPAD_PATH) {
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
  words.insert(words.begin(), program);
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
    if (!locale.empty()) ::setenv("LC_ALL", locale.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir.string() + ".config").c_str(), 1);  // the test's, made when asked for
    // The test's runtime folder, so the editor's tone never leaves a speech
    // folder in /tmp when the machine has no XDG_RUNTIME_DIR.
    const std::string runtime = dir.string() + ".runtime";
    ::mkdir(runtime.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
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
    // Only a child not yet reaped: the number of one that was may be another process's by now.
    if (stopWhenDrawn && !stopped && !ended && !ran.Terminal.empty() && Clock::now() - lastDrawn > 300ms) {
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
    fs::remove_all(path_.string() + ".runtime", ec);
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

TEST(CommandLine, ShortHelpAsLong) {
  Folder folder;
  Ran ran = RunOnTerminal({"-h"}, folder.Path());
  EXPECT_EQ(ran.ExitCode, 0);
  EXPECT_EQ(ran.Stdout, core::HelpText());
  EXPECT_EQ(ran.Stderr, "");
  EXPECT_EQ(ran.Terminal, "");
}

TEST(CommandLine, VersionOnStandardOutput) {
  Folder folder;
  Ran ran = RunOnTerminal({"--version"}, folder.Path());
  EXPECT_EQ(ran.ExitCode, 0);
  EXPECT_EQ(ran.Stdout, "nucleopad " NUCLEOPAD_VERSION "\n");
  EXPECT_EQ(ran.Stderr, "");
  EXPECT_EQ(ran.Terminal, "");
}

// Standard output that cannot be written (a full device, or closed): a
// message on standard error, as ls gives it, and exit code 1.
TEST(CommandLine, AWriteErrorOnStandardOutputIsSaid) {
  struct Case {
    std::string Option;
    const char* Out;  // nullptr: closed
    std::string Stderr;
  };
  const std::vector<Case> cases = {
      {"--version", "/dev/full", "nucleopad: write error: No space left on device\n"},
      {"--help", "/dev/full", "nucleopad: write error: No space left on device\n"},
      {"-h", nullptr, "nucleopad: write error: Bad file descriptor\n"},
  };
  for (const Case& c : cases) {
    int err[2];
    ASSERT_EQ(::pipe2(err, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(err[1], 2);
      if (c.Out == nullptr) {
        ::close(1);
      } else {
        const int out = ::open(c.Out, O_WRONLY);
        if (out < 0 || ::dup2(out, 1) < 0) ::_exit(126);
      }
      ::execl(NUCLEOPAD_PATH, NUCLEOPAD_PATH, c.Option.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(err[1]);
    std::string said;
    std::array<char, 512> buffer;
    for (ssize_t n; (n = ::read(err[0], buffer.data(), buffer.size())) > 0;) said.append(buffer.data(), static_cast<std::size_t>(n));
    ::close(err[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.Option << " status " << status;
    EXPECT_EQ(said, c.Stderr) << c.Option;
  }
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

const std::string Usage = core::UsageText();

INSTANTIATE_TEST_SUITE_P(
    Table, Refused,
    ::testing::Values(
        Refusal{"UnknownOption", {"-x"}, "", "", "nucleopad: unknown option \"-x\"\n" + Usage},
        Refusal{"UnknownLongOption", {"--shout"}, "", "", "nucleopad: unknown option \"--shout\"\n" + Usage},
        Refusal{"TwoFiles", {"a.seq", "b.seq"}, "", "", "nucleopad: one file at a time: \"a.seq\" and \"b.seq\"\n" + Usage},
        Refusal{"DashDashBeforeANameWithADash", {"--", "-bad.seq"}, "-bad.seq", "AC\tG",
                "nucleopad: -bad.seq: line 1, column 3: a control character (byte 9)\n"},
        Refusal{"AFolder", {"folder"}, "folder/", "", "nucleopad: folder: Is a directory\n"},
        Refusal{"AFolderWithAControlSequenceInItsName", {"c\xc2\x9b" "2Jd"}, "c\xc2\x9b" "2Jd/", "",
                "nucleopad: c\\xC2\\x9B2Jd: Is a directory\n"},
        Refusal{"ThroughAFile", {"plain/seq.txt"}, "plain", "ACGT", "nucleopad: plain/seq.txt: Not a directory\n"},
        Refusal{"OneCellTooMany", {"big.seq"}, "big.seq", std::string(10001, 'A') + " ",
                "nucleopad: big.seq: more than 10000 cells\n"},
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
        Refusal{"ReadFromPast16Bits", {"--read", "--from", "70000", "seq.txt"}, "seq.txt", "ACGT",
                "nucleopad: --from must be 1 to 10000, not \"70000\"\n" + Usage},
        Refusal{"ReadInGroupsTooLarge", {"--read", "--group=61", "seq.txt"}, "seq.txt", "ACGT",
                "nucleopad: --group must be 1 to 60, not \"61\"\n" + Usage},
        Refusal{"VerifyAgainstAMissingFile", {"--verify", "none.txt"}, "", "",
                "nucleopad: none.txt: No such file or directory\n"},
        Refusal{"VerifyAgainstABadFile", {"--verify", "seq.txt", "new.txt"}, "seq.txt", "ACGT\x1a\r\n",
                "nucleopad: seq.txt: line 1, column 5: a Ctrl-Z before the end of the file\n"},
        Refusal{"CompareABadSecond", {"--compare", "--aloud", "seq.txt", "seq.txt/"}, "seq.txt", "ACGT",
                "nucleopad: seq.txt/: Not a directory\n"},
        Refusal{"CompareWithoutASecond", {"--compare", "seq.txt"}, "", "",
                "nucleopad: --compare needs two files, FIRST and SECOND\n" + Usage},
        Refusal{"AnUnknownSpokenForm", {"--say", "loud"}, "", "",
                "nucleopad: --say must be letters, clear or nato, not \"loud\"\n" + Usage},
        Refusal{"ReadInAnUnknownSpokenForm", {"--read", "--say=Loud", "seq.txt"}, "seq.txt", "ACGT",
                "nucleopad: --say must be letters, clear or nato, not \"Loud\"\n" + Usage},
        Refusal{"AConfigurationFormUnknown", {"--read", "seq.txt"}, Config, "say = loud",
                "nucleopad: {config}/" + Config + ":1: say must be letters, clear or nato, not \"loud\"\n"},
        Refusal{"AConfigurationLineWrongEvenWithSay", {"--say", "clear"}, Config, "say clear\n",
                "nucleopad: {config}/" + Config + ":1: not key = value: \"say clear\"\n"},
        Refusal{"AConfigurationValueWrongAfterAnUnknownKey", {}, Config, "colour = red\nwindow = 61\n",
                "nucleopad: {config}/" + Config + ":2: window must be 1 to 60, not \"61\"\n"},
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

// A key of the configuration file the editor does not know (one of a later
// version's) is one warning line naming the file and the line, and the
// editor starts all the same; a bad value of a known key is still refused.
TEST(CommandLine, AnUnknownConfigurationKeyIsWarnedOfAndLeftAside) {
  Folder folder;
  const fs::path config = folder.ConfigHome() / Config;
  fs::create_directories(config.parent_path());
  std::ofstream(config) << "say = clear\n\n# colours\ncolour = red\nSpeak = all\n";
  Ran ran = RunOnTerminal({}, folder.Path(), true);
  EXPECT_EQ(ran.Stderr, "nucleopad: " + config.string() + ":4: unknown key \"colour\", left aside\n" +
                            "nucleopad: " + config.string() + ":5: unknown key \"Speak\", left aside\n");
  EXPECT_NE(ran.Terminal.find("Toggle"), std::string::npos);
  EXPECT_TRUE(ran.ModesKept);
}

// PLAYMODL_SAY is read as the file's say is, and one naming no form is
// refused before the terminal is touched.
TEST(CommandLine, AnUnknownSpokenFormInTheEnvironmentIsRefused) {
  Folder folder;
  ::setenv("PLAYMODL_SAY", "loud", 1);
  Ran ran = RunOnTerminal({}, folder.Path());
  ::unsetenv("PLAYMODL_SAY");
  EXPECT_EQ(ran.ExitCode, 2);
  EXPECT_EQ(ran.Stderr, "nucleopad: PLAYMODL_SAY must be letters, clear or nato, not \"loud\"\n");
  EXPECT_EQ(ran.Terminal, "");
}

// Input that never ends, or would take long to end, is refused within its
// bounds, before the terminal is touched: a FIFO nobody writes to after a
// wait with no data, endless bases and a huge file at the first cell too
// many, for the editor and for --read alike.
TEST(CommandLine, InputWithoutEndRefusedWithinItsBounds) {
  for (const char* mode : {"edit", "read"}) {
    SCOPED_TRACE(mode);
    auto args = [mode](std::string name) {
      return std::string(mode) == "read" ? std::vector<std::string>{"--read", name} : std::vector<std::string>{name};
    };
    Folder folder;
    ASSERT_EQ(::mkfifo((folder.Path() / "silent").c_str(), 0600), 0);
    Ran silent = RunOnTerminal(args("silent"), folder.Path());
    EXPECT_EQ(silent.ExitCode, 2);
    EXPECT_EQ(silent.Stderr, "nucleopad: silent: no data for 3 seconds\n");
    EXPECT_EQ(silent.Terminal, "");

    // Endless bases through a FIFO: the writer is stopped by the reader's end.
    ASSERT_EQ(::mkfifo((folder.Path() / "endless").c_str(), 0600), 0);
    std::size_t written = 0;
    std::thread writer([&] {
      int fd = ::open((folder.Path() / "endless").c_str(), O_WRONLY | O_CLOEXEC);
      const std::string bases(4096, 'A');
      while (fd >= 0 && ::write(fd, bases.data(), bases.size()) > 0) written += bases.size();
      if (fd >= 0) ::close(fd);
    });
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old);
    Ran endless = RunOnTerminal(args("endless"), folder.Path());
    writer.join();
    ::sigaction(SIGPIPE, &old, nullptr);
    EXPECT_EQ(endless.ExitCode, 2);
    EXPECT_EQ(endless.Stderr, "nucleopad: endless: more than 10000 cells\n");
    EXPECT_EQ(endless.Terminal, "");
    EXPECT_LT(written, 1u << 20);

    // A gigabyte whose first 10,001 cells are enough to refuse it.
    {
      std::ofstream(folder.Path() / "huge.seq", std::ios::binary) << std::string(10001, 'A');
    }
    fs::resize_file(folder.Path() / "huge.seq", std::uintmax_t{1} << 30);
    Ran huge = RunOnTerminal(args("huge.seq"), folder.Path());
    EXPECT_EQ(huge.ExitCode, 2);
    EXPECT_EQ(huge.Stderr, "nucleopad: huge.seq: more than 10000 cells\n");
    EXPECT_EQ(huge.Terminal, "");
  }
}

// ---- Reading aloud on a terminal ------------------------------------------

// A copy of the editor with a stand-in speech program beside it, which it
// runs instead of the real one.
class ReaderWithStandIn {
 public:
  ReaderWithStandIn(const fs::path& dir, const char* seconds) : program_(dir / "bin" / "nucleopad") {
    fs::create_directory(dir / "bin");
    fs::copy_file(NUCLEOPAD_PATH, program_);
    // Its last word is what it says: a position at once, a base in the time.
    std::ofstream(dir / "bin" / "PLAYMODL") << "#!/bin/sh\ncase \"$4\" in [0-9]*) ;; *) sleep " << seconds
                                            << ";; esac\n";
    fs::permissions(dir / "bin" / "PLAYMODL", fs::perms::owner_all);
  }
  std::string Program() const { return program_.string(); }

 private:
  fs::path program_;
};

// What the terminal was sent with the marking sequences (xterm's rev and
// sgr0) taken out.
std::string Unmarked(std::string text) {
  for (const std::string mark : {"\x1b[7m", "\x1b(B\x1b[m"})
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.erase(at, mark.size());
  return text;
}

// Every byte a UTF-8 character and none a control but CR, LF and BS (the
// marking taken out first).
::testing::AssertionResult PlainUtf8(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return ::testing::AssertionFailure() << "no UTF-8 at " << i;
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return ::testing::AssertionFailure() << "no UTF-8 at " << i;
      cp = (cp << 6) | (next & 0x3F);
    }
    const bool control =
        cp < 0x20 ? cp != '\r' && cp != '\n' && cp != '\b' : cp == 0x7F || (cp >= 0x80 && cp < 0xA0);
    if (control)
      return ::testing::AssertionFailure() << "control U+" << std::hex << static_cast<unsigned>(cp) << " at "
                                           << std::dec << i;
    i += length;
  }
  return ::testing::AssertionSuccess();
}

struct HostileRead {
  const char* Name;
  const char* Locale;
  std::vector<std::string> Lines;  // each group's line as it stands at its end (the terminal adds a CR to each LF)
};
void PrintTo(const HostileRead& c, std::ostream* os) { *os << c.Name; }

class ReadOnATerminal : public ::testing::TestWithParam<HostileRead> {};

// A file's bytes never reach the terminal as they are: each cell is the
// character the editor's screen shows for it, in the locale's encoding, or
// its stand-in; no byte of a control sequence gets through.
TEST_P(ReadOnATerminal, ShowsCellsAsTheEditorDoesAndSendsNoControl) {
  const HostileRead& c = GetParam();
  Folder folder;
  ReaderWithStandIn reader(folder.Path(), "0");
  std::ofstream(folder.Path() / "seq.txt", std::ios::binary) << "AC\x82GT\xc2\x9b" "31mAC\x7fGT";
  Ran ran = RunOnTerminal({"--read", "--group", "10", "seq.txt"}, folder.Path(), false, c.Locale, reader.Program());
  EXPECT_EQ(ran.ExitCode, 0) << ran.Stderr;
  const std::string shown = Unmarked(ran.Terminal);
  EXPECT_TRUE(PlainUtf8(shown));  // ASCII where the locale is
  if (std::string(c.Locale) == "C") {
    for (unsigned char byte : shown) EXPECT_LT(byte, 0x80);
  }
  for (const std::string& line : c.Lines)
    EXPECT_NE(shown.find(line), std::string::npos) << ::testing::PrintToString(shown);
  EXPECT_TRUE(shown.ends_with("\nLast position heard: 15\r\r\n")) << ::testing::PrintToString(shown);
}

INSTANTIATE_TEST_SUITE_P(Table, ReadOnATerminal,
                         ::testing::Values(HostileRead{"Utf8", "C.UTF-8", {"\r    1 ACéGT┬¢31m\r\r\n",
                                                                           "\r   11 AC⌂GT\r\r\n"}},
                                           HostileRead{"Ascii", "C", {"\r    1 ACeGT+c31m\r\r\n",
                                                                      "\r   11 AC^GT\r\r\n"}}),
                         [](const auto& param) { return std::string(param.param.Name); });

// SIGTERM while a base is being said: the marking and the line are ended
// before the editor leaves, so the shell's prompt starts a line of its own.
TEST(ReadOnATerminalEnded, BySigtermEndsItsLineFirst) {
  Folder folder;
  ReaderWithStandIn reader(folder.Path(), "2");
  std::ofstream(folder.Path() / "seq.txt", std::ios::binary) << "ACGTACGT";
  Ran ran = RunOnTerminal({"--read", "seq.txt"}, folder.Path(), true, "C.UTF-8", reader.Program());
  EXPECT_EQ(ran.ExitCode, 1);
  EXPECT_TRUE(ran.ModesKept);
  ASSERT_NE(ran.Terminal.find("    1 "), std::string::npos) << ran.Terminal;
  EXPECT_TRUE(ran.Terminal.ends_with("\r\n")) << ::testing::PrintToString(ran.Terminal);
  EXPECT_GT(ran.Terminal.rfind("\x1b(B\x1b[m"), ran.Terminal.rfind("\x1b[7m")) << ran.Terminal;
}

}  // namespace

// ---- Hostile files -----------------------------------------------------------

// The editor under an address-space limit (ulimit -v, in KiB) where the
// build allows one: the sanitizers reserve more than any such limit.
std::vector<std::string> Limited(std::size_t kib, std::vector<std::string> args) {
#if defined(__SANITIZE_ADDRESS__)
  (void)kib;
  return args;
#else
  args.insert(args.begin(), {"-c", "ulimit -v " + std::to_string(kib) + " && exec \"$0\" \"$@\"", NUCLEOPAD_PATH});
  return args;
#endif
}

std::string LimitedProgram() {
#if defined(__SANITIZE_ADDRESS__)
  return NUCLEOPAD_PATH;
#else
  return "/bin/sh";
#endif
}

// Feeds a FIFO its first bytes, then a piece over and over (each after a
// pause, when given) until its reader is gone.
class EndlessWriter {
 public:
  EndlessWriter(const fs::path& fifo, std::string first, std::string piece, std::chrono::milliseconds pause)
      : fifo_(fifo), thread_([this, first, piece, pause] {
          const int fd = ::open(fifo_.c_str(), O_WRONLY | O_CLOEXEC);
          std::string block = first;
          while (fd >= 0 && !stop_) {
            if (pause.count() == 0)
              while (block.size() < 65536) block += piece;
            if (::write(fd, block.data(), block.size()) < 0) break;
            block = piece;
            if (pause.count() != 0) std::this_thread::sleep_for(pause);
          }
          if (fd >= 0) ::close(fd);
        }) {}
  ~EndlessWriter() {
    stop_ = true;
    // A writer still waiting for a reader gets one, which goes at once.
    const int fd = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    thread_.join();
  }

 private:
  fs::path fifo_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

struct HostileFile {
  const char* Name;
  std::vector<std::string> Args;  // "in" is the file
  std::string First;              // its first bytes
  std::string Piece;              // then this, over and over
  std::size_t Pieces;             // in a regular file this many times; 0: through a FIFO without end
  std::chrono::milliseconds Pause;
  std::string Stderr;  // "{config}" standing for XDG_CONFIG_HOME
};
void PrintTo(const HostileFile& c, std::ostream* os) { *os << c.Name; }

class HostileFiles : public ::testing::TestWithParam<HostileFile> {};

// Each is refused in one line with exit code 2, the terminal untouched, in
// an address space of 400 MB and, without end through a FIFO, in bounded time.
TEST_P(HostileFiles, RefusedInOneLineWithinBounds) {
  const HostileFile& c = GetParam();
  Folder folder;
  std::ofstream(folder.Path() / "a.fa") << ">a\nACGT\n";
  std::ofstream(folder.Path() / "d.txt") << "ACGT";
  const bool config = std::find(c.Args.begin(), c.Args.end(), "in") == c.Args.end();
  const fs::path in = config ? folder.ConfigHome() / Config : folder.Path() / "in";
  fs::create_directories(in.parent_path());
  std::optional<EndlessWriter> writer;
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  if (c.Pieces == 0) {
    ASSERT_EQ(::mkfifo(in.c_str(), 0600), 0);
    writer.emplace(in, c.First, c.Piece, c.Pause);
  } else {
    std::ofstream file(in, std::ios::binary);
    file << c.First;
    for (std::size_t i = 0; i < c.Pieces; ++i) file << c.Piece;
  }
  const Clock::time_point start = Clock::now();
  Ran ran = RunOnTerminal(Limited(400000, c.Args), folder.Path(), false, {}, LimitedProgram());
  const auto took = Clock::now() - start;
  writer.reset();
  ::sigaction(SIGPIPE, &old, nullptr);
  std::string expected = c.Stderr;
  if (const std::size_t at = expected.find("{config}"); at != std::string::npos)
    expected.replace(at, 8, folder.ConfigHome().string());
  EXPECT_EQ(ran.ExitCode, 2);
  EXPECT_EQ(ran.Stderr, expected);
  EXPECT_EQ(ran.Stdout, "");
  EXPECT_EQ(ran.Terminal, "");
  EXPECT_LT(took, 10s);
}

const std::string TooMuchKept = "more than 1 MiB besides the bases; the editor keeps at most that";
const std::string GenBankStart = "LOCUS       X 4 bp    DNA\n";

INSTANTIATE_TEST_SUITE_P(
    Table, HostileFiles,
    ::testing::Values(
        HostileFile{"GenBankThenEmptyLinesWithoutEnd", {"--compare", "a.fa", "in"}, GenBankStart, "\n", 0, 0ms,
                    "nucleopad: in: line 1048552: " + TooMuchKept + "\n"},
        HostileFile{"GenBankThenEmptyLinesOpened", {"in"}, GenBankStart, "\n", 0, 0ms,
                    "nucleopad: in: line 1048552: " + TooMuchKept + "\n"},
        HostileFile{"EmblThenEmptyLinesRead", {"--read", "in"}, "ID   X; 4 BP.\n", "\n", 0, 0ms,
                    "nucleopad: in: line 1048564: " + TooMuchKept + "\n"},
        HostileFile{"GenBankEndedThenEmptyLines", {"--verify", "in", "new.txt"},
                    "LOCUS  X 1 bp\nORIGIN\n        1 a\n//\n", "\n", 0, 0ms,
                    "nucleopad: in: line 1048558: " + TooMuchKept + "\n"},
        HostileFile{"GenBankAndEmptyLinesInARegularFile", {"--compare", "in", "d.txt"}, GenBankStart, "\n",
                    4u << 20, 0ms, "nucleopad: in: line 1048552: " + TooMuchKept + "\n"},
        HostileFile{"FastaThenEmptyLinesWithoutEnd", {"--compare", "in", "d.txt"}, ">x\n", "\n", 0, 0ms,
                    "nucleopad: in: no end after 16 MiB\n"},
        HostileFile{"PlainTextThenBlanksWithoutEnd", {"in"}, "ACGT", "\r\n", 0, 0ms,
                    "nucleopad: in: no end after 16 MiB\n"},
        HostileFile{"ABaseEvery2500Ms", {"--compare", "in", "d.txt"}, ">x\n", "A", 0, 2500ms,
                    "nucleopad: in: no end after 6 seconds\n"},
        HostileFile{"AConfigurationOfEmptyLinesWithoutEnd", {"--compare", "a.fa", "d.txt"}, "", "\n", 0, 0ms,
                    "nucleopad: {config}/" + Config + ": no end after 16 MiB\n"}),
    [](const ::testing::TestParamInfo<HostileFile>& param) { return std::string(param.param.Name); });

// Reading takes bounded memory, but the machine may have less still: out of
// memory while reading, the file is refused as any other is, in one line.
TEST(HostileFiles, OutOfMemoryWhileReadingIsARefusal) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers reserve more address space than any limit";
#endif
  Folder folder;
  std::ofstream(folder.Path() / "d.txt") << "ACGT";
  {
    std::ofstream big(folder.Path() / "big.gb", std::ios::binary);
    big << "LOCUS       X 4 bp    DNA\n";
    for (int i = 0; i < 12000; ++i) big << "COMMENT     " << std::string(67, 'x') << "\n";
    big << "ORIGIN\n        1 acgt\n//\n";
  }
  // The least address space (in steps of 256 KiB) the editor compares two small files in.
  std::size_t fails = 1024, works = 400000;
  while (works - fails > 256) {
    const std::size_t mid = (fails + works) / 2;
    const Ran ran = RunOnTerminal(Limited(mid, {"--compare", "d.txt", "d.txt"}), folder.Path(), false, {},
                                  LimitedProgram());
    (ran.ExitCode == 0 ? works : fails) = mid;
  }
  const Ran ran = RunOnTerminal(Limited(works + 256, {"--compare", "big.gb", "d.txt"}), folder.Path(), false, {},
                                LimitedProgram());
  EXPECT_EQ(ran.ExitCode, 2);
  EXPECT_EQ(ran.Stderr, "nucleopad: big.gb: out of memory\n");
  EXPECT_EQ(ran.Terminal, "");
  // With room, the same file is read.
  EXPECT_EQ(RunOnTerminal(Limited(400000, {"--compare", "big.gb", "d.txt"}), folder.Path(), false, {},
                          LimitedProgram()).ExitCode, 0);
}

struct ShownText {
  const char* Name;
  const char* Locale;
  std::string Listing;  // the difference --compare lists
};
void PrintTo(const ShownText& c, std::ostream* os) { *os << c.Name; }

class FileBytesShown : public ::testing::TestWithParam<ShownText> {};

// Bytes of a file reach the terminal only as the editor shows them: the
// listing's cells in code page 437, in the locale's encoding or their
// stand-ins, and bytes a refusal quotes escaped as names are; never a
// control character, C1 included.
TEST_P(FileBytesShown, InTheLocaleWithoutAControl) {
  const ShownText& c = GetParam();
  Folder folder;
  std::ofstream(folder.Path() / "d.txt") << "ACGT";
  std::ofstream(folder.Path() / "osc.txt", std::ios::binary) << "ACGT\x82\x9b\x7f\xc2\x9d" "0;X\xc2\x9c\n";
  std::ofstream(folder.Path() / "lab.txt", std::ios::binary) << ">x\r\n    1 ACGT\r\n\xc2\x9d" "0;X\xc2\x9c" "ACGT\r\n";
  const Ran listed = RunOnTerminal({"--compare", "osc.txt", "d.txt"}, folder.Path(), false, c.Locale);
  EXPECT_EQ(listed.ExitCode, 1);
  EXPECT_EQ(listed.Stdout, "POS1 POS2 BASES1 BASES2\n" + c.Listing + "\ndifferences: 1 (10 bases)\n");
  EXPECT_TRUE(PlainUtf8(listed.Stdout));
  const std::string refusal =
      "nucleopad: lab.txt: line 3: the line label \"\\xC2\\x9D0;X\\xC2\" does not count up (it should be \"    5 \")\n";
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"lab.txt"}, {"--read", "lab.txt"}, {"--verify", "lab.txt"}, {"--compare", "lab.txt", "d.txt"}}) {
    const Ran ran = RunOnTerminal(args, folder.Path(), false, c.Locale);
    EXPECT_EQ(ran.ExitCode, 2) << args[0];
    EXPECT_EQ(ran.Stderr, refusal) << args[0];
    EXPECT_TRUE(PlainUtf8(ran.Stderr)) << args[0];
    EXPECT_EQ(ran.Terminal, "") << args[0];
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FileBytesShown,
                         ::testing::Values(ShownText{"Utf8", "C.UTF-8", "5 5 é¢⌂┬¥0;X┬£ -"},
                                           ShownText{"Ascii", "C", "5 5 ec^+Y0;X+L -"}),
                         [](const auto& param) { return std::string(param.param.Name); });
