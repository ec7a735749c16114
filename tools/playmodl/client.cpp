// PLAYMODL: speaks one character at a volume and speed, then ends.
//   PLAYMODL /V<volume> /R<speed> /S <character>
//   PLAYMODL --prepare [/V<volume>] [/R<speed>]
//   PLAYMODL --help | --version
// PLAYMODL_SAY names the spoken form (letters, clear, nato).
//
// A small program that starts at once: it hands the request to the user's
// speech server (starting one when there is none) and ends when the server
// says the last sample has been played. When no server answers within 50 ms,
// or none can be used, it becomes the speech program beside it, which speaks
// by itself; a server that has stopped answering for good is replaced. With
// PLAYMODL_WAV naming a file the sound goes there, and no server is used.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/speechlink.h"
#include "sound.h"
#include "switches.h"
#include "version.h"

namespace {

namespace link = platform::speech;
using link::Clock;
using link::Kind;
using link::Message;
using namespace std::chrono_literals;

// How long a server may take to be reached, or started and reached, for a
// character (beyond it the character is spoken alone) and for --prepare,
// whose work it is to start one, on a busy machine too.
constexpr auto ReachWithin = 50ms;
constexpr auto PrepareReachWithin = 2s;
// How long it may take to start playing once it has the request: a sound
// server that is itself just starting takes up to a second.
constexpr auto StartPlaying = 2s;
constexpr auto AnswerMargin = 3s;  // beyond the sound's length, for the last answer
constexpr const char* SpeechProgram = "playmodl-speech";

constexpr const char* Usage =
    "Usage: PLAYMODL /V<volume> /R<speed> /S <character>\n"
    "       PLAYMODL --prepare [/V<volume>] [/R<speed>]\n"
    "Speaks the character at the volume (1 to 100) and speed (1 to 255, larger is\n"
    "faster), and ends when it has been heard. A whole number of two to five\n"
    "digits after /S is spoken as a number (a position: \"eleven\").\n"
    "\n"
    "  --prepare  makes the speech server ready (started, the sound device open, the\n"
    "             four bases made at the volume and speed, 100 and 25 unless given,\n"
    "             in the form PLAYMODL_SAY names) and ends without a sound; exit\n"
    "             code 1 when there is no sound device\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "With PLAYMODL_WAV=file the sound is written to that WAV file instead.\n"
    "PLAYMODL_SAY=form chooses how letters are said: letters (the default: \"ay\",\n"
    "\"see\", \"gee\", \"tee\"), clear (A \"ah\", C \"see\", G \"geh\", T \"too\", the\n"
    "other letters by the NATO words, the digits by the figure code words:\n"
    "\"bissotwo\") or nato (\"alfa\", \"charlie\", \"golf\", \"tango\").\n";

void Complain(const std::string& message) { std::fprintf(stderr, "PLAYMODL: %s\n", message.c_str()); }

// A text on standard output, all of it, or a write error on standard error
// (as ls reports one) and exit code 1.
int Print(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  Complain(std::string("write error: ") + std::strerror(errno));
  return 1;
}

// The speech program: installed in ../libexec/nucleopad, in a build beside this one.
std::string SpeechProgramPath() {
  std::vector<char> self(PATH_MAX + 1, '\0');
  const ssize_t n = readlink("/proc/self/exe", self.data(), PATH_MAX);
  std::string dir = n > 0 ? std::string(self.data(), static_cast<std::size_t>(n)) : std::string();
  dir = dir.substr(0, dir.rfind('/') + 1);
  const std::string installed = dir + "../libexec/nucleopad/" + SpeechProgram;
  if (access(installed.c_str(), X_OK) == 0) return installed;
  return dir + SpeechProgram;
}

// Speaks by itself: becomes the speech program with the same words.
[[noreturn]] void SpeakAlone(const std::string& program, char** argv) {
  argv[0] = const_cast<char*>(SpeechProgram);
  execv(program.c_str(), argv);
  Complain("cannot run " + program + ": " + std::strerror(errno));
  std::exit(1);
}

// A server of its own, in a session of its own, holding the lock; standard
// streams on /dev/null and nothing else of this process.
void StartServer(const std::string& program, int lockFd) {
  const pid_t pid = fork();
  if (pid != 0) return;
  setsid();
  const int null = open("/dev/null", O_RDWR);
  if (null >= 0) {
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
  }
  if (lockFd != 3) dup2(lockFd, 3);
  fcntl(3, F_SETFD, 0);
  for (int fd = 4; fd < 1024; ++fd) close(fd);
  if (chdir("/") != 0) _exit(127);
  execl(program.c_str(), SpeechProgram, "--serve", static_cast<char*>(nullptr));
  _exit(127);
}

// A server that has not stamped its lock for StuckAfter has stopped for
// good (stopped by a signal, or blocked): it is ended, and a new one
// started for the next PLAYMODL. Only a speech server is ever ended.
void ReplaceIfStuck(const std::string& program, const std::string& folder, pid_t server) {
  struct stat st {};
  if (stat(link::LockPath(folder).c_str(), &st) != 0) return;
  const auto stamped = std::chrono::system_clock::time_point(std::chrono::seconds(st.st_mtim.tv_sec));
  if (std::chrono::system_clock::now() - stamped < link::StuckAfter) return;
  std::array<char, 32> comm{};
  const int commFd = open(("/proc/" + std::to_string(server) + "/comm").c_str(), O_RDONLY | O_CLOEXEC);
  const ssize_t n = commFd >= 0 ? read(commFd, comm.data(), comm.size() - 1) : -1;
  if (commFd >= 0) close(commFd);
  if (n <= 0 || std::string_view(comm.data(), static_cast<std::size_t>(n)) != std::string(SpeechProgram) + "\n") return;
  kill(server, SIGKILL);
  const int lock = open(link::LockPath(folder).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (lock < 0) return;
  // The lock is free once the old server has gone.
  const auto deadline = Clock::now() + 100ms;
  bool mine = false;
  while (!(mine = flock(lock, LOCK_EX | LOCK_NB) == 0) && Clock::now() < deadline) std::this_thread::sleep_for(1ms);
  if (mine) StartServer(program, lock);
  close(lock);
}

// A greeted connection to a server of this build, or -1 when none answered
// in time or none can be used.
int Reach(const std::string& program, Clock::time_point deadline) {
  const std::optional<std::string> folder = link::Folder();
  if (!folder) return -1;
  const std::string socketPath = link::SocketPath(*folder);
  const std::string build = playmodl::BuildOf(program);
  bool started = false;
  for (;;) {
    const int fd = link::Connect(socketPath);
    if (fd >= 0) {
      const std::optional<pid_t> peer = link::PeerOfSameUser(fd);
      if (!peer) {
        close(fd);
        return -1;
      }
      Message hello;
      hello.A = link::SpeechClient;
      hello.SetText(build);
      Message answer;
      const link::Received got = link::Send(fd, hello) ? link::Receive(fd, answer, deadline) : link::Received::Closed;
      if (got == link::Received::Message && answer.What == Kind::Hello && answer.Version == link::Protocol &&
          answer.GetText() == build) {
        return fd;
      }
      close(fd);
      if (got == link::Received::TimedOut) {
        // A server that hangs: busy for a moment, or stopped for good.
        if (peer) ReplaceIfStuck(program, *folder, *peer);
        return -1;
      }
      // Another build's server, which steps aside now, or one that ended.
    } else if (errno != ENOENT && errno != ECONNREFUSED && errno != EAGAIN) {
      return -1;
    }
    if (!started) {
      const int lock = open(link::LockPath(*folder).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (lock < 0) return -1;
      if (flock(lock, LOCK_EX | LOCK_NB) == 0) {
        StartServer(program, lock);
        started = true;
      }
      close(lock);  // the server holds the lock from here on
    }
    if (Clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(200us);
  }
}

enum class Outcome { Spoken, Failed, Alone };

// The request and its answers: Started, then Done once the last sample has
// been played.
Outcome Speak(int fd, const playmodl::Request& request) {
  Message m;
  m.What = Kind::Speak;
  m.A = request.Volume;
  m.B = request.Speed;
  m.C = request.Character;
  m.D = request.Number;
  m.SetText(platform::speech::FormName(request.Form));
  Message answer;
  if (!link::Send(fd, m)) return Outcome::Alone;
  if (link::Receive(fd, answer, Clock::now() + StartPlaying) != link::Received::Message) return Outcome::Alone;
  if (answer.What == Kind::NoDevice && answer.A == link::SoundServerHangs) {
    // Speaking alone would wait on the same sound server.
    Complain("no sound device: " + answer.GetText());
    return Outcome::Failed;
  }
  if (answer.What != Kind::Started) return Outcome::Alone;  // it never began: the speech program does it all
  const auto end = Clock::now() + std::chrono::milliseconds(answer.A) + AnswerMargin;
  switch (link::Receive(fd, answer, end)) {
    case link::Received::Message:
      if (answer.What == Kind::Done) return Outcome::Spoken;
      Complain("sound device: " + answer.GetText());
      return Outcome::Failed;
    case link::Received::Closed:
      Complain("the speech server ended while speaking");
      return Outcome::Failed;
    case link::Received::TimedOut:
      Complain("the speech server did not finish");
      return Outcome::Failed;
  }
  return Outcome::Failed;
}

int Prepare(const std::vector<std::string_view>& words, const std::string& program,
            platform::speech::SpokenForm form) {
  int volume = 100;
  int speed = playmodl::DefaultSpeed;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view w = words[i];
    const bool isVolume = w.size() >= 2 && w[0] == '/' && (w[1] == 'V' || w[1] == 'v');
    const bool isSpeed = w.size() >= 2 && w[0] == '/' && (w[1] == 'R' || w[1] == 'r');
    std::string_view value = w.size() > 2 ? w.substr(2) : (i + 1 < words.size() ? words[++i] : "");
    const std::optional<std::int16_t> n = playmodl::ReadNumber(value);
    if ((!isVolume && !isSpeed) || !n) {
      Complain("--prepare takes only /V<volume> and /R<speed>");
      return 2;
    }
    (isVolume ? volume : speed) = *n;
  }
  const int fd = Reach(program, Clock::now() + PrepareReachWithin);
  if (fd < 0) {
    Complain("no speech server could be started");
    return 1;
  }
  Message m;
  m.What = Kind::Prepare;
  m.A = volume;
  m.B = speed;
  m.SetText(platform::speech::FormName(form));
  Message answer;
  const bool sent = link::Send(fd, m);
  const bool ready = sent && link::Receive(fd, answer, Clock::now() + StartPlaying) == link::Received::Message &&
                     answer.What == Kind::Ready;
  close(fd);
  if (!ready) Complain("no sound device: " + (sent ? answer.GetText() : std::string("no answer")));
  return ready ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace playmodl;
  const auto start = Clock::now();
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  if (words.size() == 1 && words[0] == "--help") return Print(Usage);
  if (words.size() == 1 && words[0] == "--version") return Print(std::string("PLAYMODL ") + Version() + "\n");
  const std::string program = SpeechProgramPath();
  std::string formError;
  const std::optional<platform::speech::SpokenForm> form = AskedForm(formError);
  if (!form) {
    Complain(formError);
    return 2;
  }
  if (!words.empty() && words[0] == "--prepare") {
    return Prepare(std::vector<std::string_view>(words.begin() + 1, words.end()), program, *form);
  }
  ParsedSwitches parsed = ParseSwitches(words);
  if (!parsed.Parsed) {
    Complain(parsed.Error + " (usage: PLAYMODL /V<1-100> /R<1-255> /S <character>; PLAYMODL --help)");
    return 2;
  }
  parsed.Parsed->Form = *form;
  const char* wavPath = std::getenv("PLAYMODL_WAV");
  if (wavPath != nullptr && *wavPath != '\0') SpeakAlone(program, argv);

  const int fd = Reach(program, start + ReachWithin);
  if (fd < 0) SpeakAlone(program, argv);
  const Outcome outcome = Speak(fd, *parsed.Parsed);
  close(fd);
  if (outcome == Outcome::Alone) SpeakAlone(program, argv);
  return outcome == Outcome::Spoken ? 0 : 1;
}
