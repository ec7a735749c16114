// Child processes, temporary folders and WAV files for the tests.
#include "child.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "speech/protocol/link.h"

// Starts programs for the tests, waits for them, ends them, and reads back what they leave: output
// files, /proc entries and WAV samples. RunProgram and Background both go through Spawn, which
// makes the child the leader of its own process group, so that Wait, Stop and Signal can address
// the whole group by its negated pid. StartSoundServer builds on both: it launches long-lived
// processes into a PulseServer, then runs pactl until the null sink is the default. Lists of
// EnvChanges pass through With and ChildEnvironment to become a child's environment.
extern char** environ;

namespace playmodl_test {

std::vector<std::string> ChildEnvironment(const EnvChanges& changes) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    // An entry without '=' counts whole as its name, since substr then takes everything. Changed
    // names are dropped here whether they are to be set or removed; the loop below adds back only
    // those with a value.
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool changed = false;
    for (const auto& [key, value] : changes) changed = changed || key == name;
    if (!changed) out.push_back(entry);
  }
  // Two changes of one name would both be written out. With keeps a list free of that by erasing
  // the earlier entry first.
  for (const auto& [key, value] : changes) {
    if (value) out.push_back(key + "=" + *value);
  }
  return out;
}

namespace {

// The array posix_spawn expects: a pointer to each string's own buffer, ended by a null pointer.
// It owns nothing, so the strings must neither change nor go before the spawn is done.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

pid_t Spawn(const std::vector<std::string>& argv, const EnvChanges& env, const std::string& out,
            const std::string& err) {
  // Copies, because the pointers handed on must be to writable characters and must stay valid
  // until posix_spawnp returns.
  std::vector<std::string> args = argv;
  std::vector<std::string> vars = ChildEnvironment(env);
  std::vector<char*> argp = Pointers(args);
  std::vector<char*> envp = Pointers(vars);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.empty() ? "/dev/null" : out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.empty() ? "/dev/null" : err.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Its own process group, so that a terminal's signals meant for the tests
  // do not reach it and stopping it reaches anything it started; its mask
  // and signals as a fresh process has them, whatever the caller blocks.
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int s : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaddset(&defaults, s);
  // soundserver blocks SIGTERM and SIGINT before it starts its server. A blocked mask is inherited
  // across exec, so without this the children would not act on the SIGTERM that Stop sends and
  // would each wait for the SIGKILL.
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // Group 0 means a new group numbered as the child's own pid, which is what makes kill(-pid, ...)
  // reach the child and its descendants in that group.
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  // posix_spawnp returns the error instead of setting errno, and may leave pid unspecified on
  // failure; -1 is what Started and RunProgram test for.
  if (posix_spawnp(&pid, argp[0], &actions, &attr, argp.data(), envp.data()) != 0) pid = -1;
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// The exit code, or -1 when killed; waits at most the limit, then kills.
int Wait(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    // No such child to wait for, for instance because it was already reaped.
    if (done < 0) return -1;
    // Tested only after a look at the child, so a program that has ended by the deadline still
    // gives its real exit code.
    if (std::chrono::steady_clock::now() > deadline) {
      // The whole group is killed, then the blocking waitpid collects the leader so that no zombie
      // stays behind.
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Death by a signal gives -1 just as running over the limit does; callers cannot tell the two
  // apart.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

Outcome RunProgram(const std::vector<std::string>& argv, const EnvChanges& env, std::chrono::milliseconds limit) {
  TempDir dir;
  // Output goes to files, not pipes, so a program that writes a lot never blocks on a reader, and
  // both can be read after it has ended. The folder goes with dir on return, once the texts are
  // copied.
  const std::string out = (dir.Path() / "stdout").string();
  const std::string err = (dir.Path() / "stderr").string();
  Outcome outcome;
  const pid_t pid = Spawn(argv, env, out, err);
  if (pid < 0) {
    // ExitCode keeps its -1 here, so this text is what tells a failed start from a killed program.
    outcome.Stderr = "cannot start " + argv.at(0);
    return outcome;
  }
  outcome.ExitCode = Wait(pid, limit);
  outcome.Stdout = ReadAll(out);
  outcome.Stderr = ReadAll(err);
  return outcome;
}

Background::Background(const std::vector<std::string>& argv, const EnvChanges& env,
                       const std::filesystem::path& stdoutFile, const std::filesystem::path& logFile)
    : pid_(Spawn(argv, env, stdoutFile.string(), logFile.string())) {}

Background::~Background() { Stop(); }

Background& Background::operator=(Background&& other) noexcept {
  // Moving onto itself must do nothing, or Stop would end the very process being kept. After a
  // real move the other holds -1, and its destructor signals nobody.
  if (this != &other) {
    Stop();
    pid_ = std::exchange(other.pid_, -1);
  }
  return *this;
}

bool Background::Running() {
  if (pid_ <= 0) return false;
  int status = 0;
  // A successful waitpid reaps the child, after which the kernel may give its pid to another
  // process. Forgetting it at once keeps Stop and Signal from reaching a stranger.
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  return true;
}

void Background::Stop() {
  if (pid_ <= 0) return;
  kill(-pid_, SIGTERM);
  // A negative result covers death by SIGTERM as well as the five seconds running out. The SIGKILL
  // then goes to the group, ending members that outlived their leader.
  if (Wait(pid_, std::chrono::seconds(5)) < 0) kill(-pid_, SIGKILL);
  pid_ = -1;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "playmodl-test-XXXXXX").string();
  // mkdtemp replaces the X's in place and makes the folder for the owner alone. If it fails, path_
  // stays empty, which the destructor takes as nothing to remove.
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempDir::~TempDir() {
  // The overload with an error code is used so that a file that cannot be removed does not throw
  // out of a destructor.
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string ReadAll(const std::filesystem::path& file) {
  // A file that does not exist reads as empty text, the same as an empty file.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

EnvChanges With(EnvChanges changes, const std::string& name, const std::optional<std::string>& value) {
  // A value of nothing is stored too and means removal: With({{"A", "1"}}, "A", std::nullopt)
  // leaves the single entry A without a value, and ChildEnvironment then leaves A out.
  std::erase_if(changes, [&name](const auto& change) { return change.first == name; });
  changes.emplace_back(name, value);
  return changes;
}

SpeechRuntime::SpeechRuntime() {
  std::filesystem::permissions(Path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
}

// The body runs before dir_ is destroyed, so the server is ended while its lock and socket can
// still be found.
SpeechRuntime::~SpeechRuntime() { StopServer(); }

bool SpeechRuntime::ServerRunning() const {
  // Opened without O_CREAT: with no lock file there is no server, and asking must not make one.
  const int fd = open((Folder() / "speech.lock").c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  // The lock is tried without waiting. Failing to get it means somebody holds it; if it was free,
  // the close below gives it up again.
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
  close(fd);
  return held;
}

bool SpeechRuntime::WaitServerGone(std::chrono::milliseconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (ServerRunning()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::optional<pid_t> SpeechRuntime::ServerPid() const {
  const int fd = speech::protocol::Connect(Socket().string());
  if (fd < 0) return std::nullopt;
  const std::optional<pid_t> pid = speech::protocol::PeerOfSameUser(fd);
  close(fd);
  return pid;
}

std::optional<SpeechRuntime::Status> SpeechRuntime::ServerStatus() const {
  namespace link = speech::protocol;
  const int fd = link::Connect(Socket().string());
  if (fd < 0) return std::nullopt;
  link::Message answer;
  // One deadline for both answers, so the whole exchange waits about two seconds at most, not two
  // for each.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  std::optional<Status> out;
  if (link::Send(fd, link::Hello{link::Role::Tone, {}}) &&
      link::Receive(fd, answer, deadline) == link::Received::Arrived && link::Send(fd, link::Status{}) &&
      link::Receive(fd, answer, deadline) == link::Received::Arrived) {
    // An answer of another kind leaves the result empty. Status here is the class's own struct,
    // while link::Status is the message that was sent.
    if (const auto* counts = std::get_if<link::Counts>(&answer)) out = Status{counts->Played, counts->Refused};
  }
  close(fd);
  return out;
}

void SpeechRuntime::StopServer() {
  // SIGTERM on the first round, SIGKILL on the second. Each round waits up to five seconds for the
  // lock to be free, and the loop ends early once it is.
  for (int attempt = 0; attempt < 2 && ServerRunning(); ++attempt) {
    const std::optional<pid_t> pid = ServerPid();
    if (!pid) {
      // Holding the lock without answering: found by its environment.
      for (pid_t p : ProcessesWith("playmodl-speech", "XDG_RUNTIME_DIR", Path().string())) kill(p, SIGKILL);
    } else {
      kill(*pid, attempt == 0 ? SIGTERM : SIGKILL);
    }
    WaitServerGone(std::chrono::seconds(5));
  }
}

// A file of /proc, read with plain calls: the process may end while it is
// read, and then what was read is all there is (a stream would throw).
namespace {
std::string ReadProcFile(const std::string& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  std::array<char, 4096> buffer;
  // Read until end or error, since /proc files do not report a usable size beforehand. A file that
  // cannot be opened gives empty text.
  for (ssize_t n; (n = read(fd, buffer.data(), buffer.size())) > 0;) text.append(buffer.data(), static_cast<std::size_t>(n));
  close(fd);
  return text;
}
}  // namespace

bool ProcessEnded(pid_t pid) {
  const std::string stat = ReadProcFile("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');  // the name may hold any character
  // The state letter stands two places after the last ')'. In "42 (my) app) Z 1" that bracket is
  // at 11 and the letter at 13, while the first bracket would have led into the name. An empty
  // text, from a process already gone, has no bracket and counts as ended.
  return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z';
}

long Wakeups(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (dir == nullptr) return -1;
  long sum = 0;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::istringstream status(ReadProcFile(tasks + "/" + entry->d_name + "/status"));
    for (std::string line; std::getline(status, line);) {
      const auto colon = line.find(':');
      // Matches both the voluntary and the nonvoluntary line of a thread: counts of 150 and 3 add
      // 153. A thread that ends while the folder is read adds nothing, and ended threads are no
      // longer counted, so a later sum can be smaller.
      if (line.find("ctxt_switches") != std::string::npos && colon != std::string::npos) {
        sum += std::stol(line.substr(colon + 1));
      }
    }
  }
  closedir(dir);
  return sum;
}

std::vector<pid_t> ProcessesWith(const std::string& name, const std::string& variable, const std::string& value) {
  std::vector<pid_t> out;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return out;
  const std::string wanted = variable + "=" + value;
  while (const dirent* entry = readdir(proc)) {
    const std::string id = entry->d_name;
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string comm = ReadProcFile("/proc/" + id + "/comm");
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    // The kernel keeps at most 15 characters of a process name, so a longer name is cut the same
    // way before comparing.
    if (comm != name.substr(0, 15)) continue;
    const std::string environment = ReadProcFile("/proc/" + id + "/environ");
    std::size_t at = 0;
    // The entries are each ended by a null byte. The whole entry is compared, so a wanted X=/tmp/a
    // does not match X=/tmp/ab. An environment that may not be read is empty and matches nothing.
    for (std::size_t end; (end = environment.find('\0', at)) != std::string::npos; at = end + 1) {
      if (environment.compare(at, end - at, wanted) == 0) {
        // A zombie has no environment left, so this one still runs.
        out.push_back(static_cast<pid_t>(std::stol(id)));
        break;
      }
    }
  }
  closedir(proc);
  return out;
}

std::optional<Wav> ReadWav(const std::filesystem::path& file) {
  const std::string bytes = ReadAll(file);
  // Little-endian, as WAV stores numbers. The step through unsigned char keeps bytes from 0x80 up
  // from being sign-extended. The rate 22050 is stored as 22 56 00 00 in hex: the low half gives
  // 0x5622 and the high half 0.
  auto u16 = [&bytes](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
  };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  // The size comes first because u16 and u32 do not check bounds; from here on the 44 header bytes
  // are known to exist.
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 8, "WAVEfmt ") != 0 ||
      bytes.compare(36, 4, "data") != 0) {
    return std::nullopt;
  }
  const std::uint32_t rate = u32(24);
  const std::uint32_t dataBytes = u32(40);
  // The sizes must agree with the file and with each other. Ten samples make 64 bytes: 56 in the
  // RIFF size and 20 in the data size. At rate 22050 the bytes per second must be 44100, two for
  // each sample.
  if (u32(4) != bytes.size() - 8 || u32(16) != 16 || u16(20) != 1 || u16(22) != 1 || u32(28) != rate * 2 ||
      u16(32) != 2 || u16(34) != 16 || dataBytes != bytes.size() - 44) {
    return std::nullopt;
  }
  Wav wav;
  wav.SampleRate = static_cast<int>(rate);
  for (std::size_t at = 44; at + 1 < bytes.size(); at += 2) {
    // Through 16 unsigned bits to signed, so 0xFFFF becomes -1 and not 65535.
    wav.Samples.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(u16(at))));
  }
  return wav;
}

const char* NameOf(SoundSystem system) { return system == SoundSystem::PipeWire ? "pipewire" : "pulseaudio"; }

std::optional<SoundSystem> SoundSystemNamed(const std::string& name) {
  if (name == "pulseaudio") return SoundSystem::PulseAudio;
  if (name == "pipewire") return SoundSystem::PipeWire;
  return std::nullopt;
}

void Background::Signal(int signal) const {
  // The guard matters: with pid_ at -1 the negated number would be 1, another process altogether.
  if (pid_ > 0) kill(-pid_, signal);
}

void PulseServer::Stop() {
  Thaw();  // a stopped process would sit on SIGTERM until killed
  // Each Stop waits for its process to end before the next begins, so with PipeWire the D-Bus
  // daemon, which the others were started after, goes last. Clearing the list makes a second Stop,
  // such as the destructor's, do nothing.
  for (auto p = Processes.rbegin(); p != Processes.rend(); ++p) p->Stop();
  Processes.clear();
}

void PulseServer::Freeze() {
  // A frozen process still counts as Running, because waitpid without WUNTRACED reports only
  // processes that have ended.
  for (const Background& p : Processes) p.Signal(SIGSTOP);
}

void PulseServer::Thaw() {
  for (const Background& p : Processes) p.Signal(SIGCONT);
}

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Waits for the path to appear while the process runs; empty when it did.
std::string AwaitPath(const fs::path& path, Background& process, const char* name, const fs::path& log) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!fs::exists(path)) {
    // Checked on every round, so a server that fails at startup is reported with its log at once
    // instead of after ten seconds.
    if (!process.Running()) return std::string(name) + " ended at once:\n" + ReadAll(log);
    if (std::chrono::steady_clock::now() > deadline) return std::string(name) + " never made " + path.string() + ":\n" + ReadAll(log);
    std::this_thread::sleep_for(10ms);
  }
  return {};
}

std::string StartPulseAudio(const EnvChanges& common, PulseServer& s) {
  s.Processes.emplace_back(
      std::vector<std::string>{"pulseaudio", "-n", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=30",
                               "--log-target=stderr", "--log-level=notice",
                               "--load=module-native-protocol-unix auth-anonymous=1 socket=" + s.Socket.string(),
                               "--load=module-null-sink norewinds=1 format=s16le channels=1 rate=" +
                                   std::to_string(PulseServer::Rate) + " sink_name=" + PulseServer::Sink,
                               "--load=module-suspend-on-idle timeout=1"},
      common, fs::path(), s.Log);
  if (!s.Processes.back().Started()) return "pulseaudio cannot be started (is it installed?)";
  // The socket shows only that clients can connect; whether the null sink is there is settled by
  // the pactl loop in StartSoundServer.
  return AwaitPath(s.Socket, s.Processes.back(), "pulseaudio", s.Log);
}

// PipeWire as a desktop runs it, with its defaults, but in a D-Bus session of
// its own and with no device but the null sink: the graph at the sink's rate,
// wireplumber's device monitors off (a real sound card is never touched), and
// pipewire-pulse on the test's socket.
std::string StartPipeWire(const fs::path& root, EnvChanges env, PulseServer& s) {
  const fs::path config = root / "config";
  fs::create_directories(config / "pipewire" / "pipewire.conf.d");
  fs::create_directories(config / "pipewire" / "pipewire-pulse.conf.d");
  fs::create_directories(config / "wireplumber" / "main.lua.d");
  fs::create_directories(config / "wireplumber" / "bluetooth.lua.d");
  const std::string rate = std::to_string(PulseServer::Rate);
  // Each of these streams is a temporary, closed at the end of its statement, so the files are
  // complete before any process that reads them starts.
  std::ofstream(config / "pipewire" / "pipewire.conf.d" / "50-test.conf")
      << "context.properties = { default.clock.rate = " << rate << " default.clock.allowed-rates = [ " << rate
      << " ] }\n"
      << "context.objects = [ { factory = adapter args = { factory.name = support.null-audio-sink node.name = \""
      << PulseServer::Sink << "\" media.class = Audio/Sink audio.format = S16LE audio.rate = " << rate
      << " audio.channels = 1 audio.position = [ MONO ] object.linger = true } } ]\n";
  std::ofstream(config / "pipewire" / "pipewire-pulse.conf.d" / "50-test.conf")
      << "pulse.properties = { server.address = [ \"unix:" << s.Socket.string() << "\" ] }\n";
  std::ofstream(config / "wireplumber" / "main.lua.d" / "51-test.lua")
      << "alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\nlibcamera_monitor.enabled = false\n";
  std::ofstream(config / "wireplumber" / "bluetooth.lua.d" / "51-test.lua") << "bluez_monitor.enabled = false\n";

  const fs::path bus = root / "bus";
  // Replaces the "disabled:" from the common list in this copy only; clients of the server still
  // get the common value.
  env = With(env, "DBUS_SESSION_BUS_ADDRESS", "unix:path=" + bus.string());
  env = With(env, "XDG_CONFIG_HOME", config.string());
  env = With(env, "PIPEWIRE_RUNTIME_DIR", (root / "runtime").string());
  env = With(env, "PIPEWIRE_REMOTE", std::nullopt);
  env = With(env, "PIPEWIRE_LATENCY", std::nullopt);
  env = With(env, "PULSE_RUNTIME_PATH", std::nullopt);
  struct Part {
    std::vector<std::string> Argv;
    fs::path Awaited;  // there once it runs
  };
  // The order is one of need: the bus first, then pipewire, then the two that connect to it. A
  // part with a path is waited for before the next is started.
  const std::vector<Part> parts = {
      {{"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + bus.string()}, bus},
      {{"pipewire"}, root / "runtime" / "pipewire-0"},
      {{"wireplumber"}, {}},
      {{"pipewire-pulse"}, s.Socket},
  };
  for (const Part& part : parts) {
    const fs::path log = root / (part.Argv[0] + ".log");
    s.Processes.emplace_back(part.Argv, env, fs::path(), log);
    if (!s.Processes.back().Started()) return part.Argv[0] + " cannot be started (is it installed?)";
    // wireplumber makes no file to wait for; its work shows later, when pactl names the null sink
    // as the default.
    if (part.Awaited.empty()) continue;
    if (std::string why = AwaitPath(part.Awaited, s.Processes.back(), part.Argv[0].c_str(), log); !why.empty()) {
      return why;
    }
  }
  s.Log = root / "pipewire-pulse.log";
  return {};
}

}  // namespace

// No session bus of the user's, no user configuration, no cookie in the real
// home, no autospawn, and an idle limit so that a PulseAudio left behind by a
// crashed caller ends by itself. The null sink's rewinds make it run slower
// than real time on some machines; nothing here needs them. An idle sink is
// suspended, as a desktop's PulseAudio does it (after 1 s, not 5).
std::string StartSoundServer(SoundSystem system, const std::filesystem::path& root, PulseServer& s) {
  for (const char* dir : {"home", "runtime", "pulse"}) {
    fs::create_directories(root / dir);
    // For the owner alone, as a runtime folder has to be.
    fs::permissions(root / dir, fs::perms::owner_all, fs::perm_options::replace);
  }
  s.System = system;
  s.Socket = root / "native";
  s.Log = root / "server.log";
  { std::ofstream(root / "client.conf") << "autospawn = no\n"; }
  const EnvChanges common = {
      {"HOME", (root / "home").string()},
      {"XDG_RUNTIME_DIR", (root / "runtime").string()},
      {"PULSE_RUNTIME_PATH", (root / "pulse").string()},
      {"PULSE_STATE_PATH", (root / "pulse").string()},
      {"PULSE_CLIENTCONFIG", (root / "client.conf").string()},
      {"PULSE_SERVER", std::nullopt},
      {"PULSE_SINK", std::nullopt},
      {"PULSE_LATENCY_MSEC", std::nullopt},
      {"DBUS_SESSION_BUS_ADDRESS", "disabled:"},
      {"DISPLAY", std::nullopt},
      {"PLAYMODL_WAV", std::nullopt},
  };
  const std::string why =
      system == SoundSystem::PipeWire ? StartPipeWire(root, common, s) : StartPulseAudio(common, s);
  if (!why.empty()) {
    // Some processes may already run when a later one fails, and they are in s.Processes by then,
    // so they are ended here.
    s.Stop();
    return why;
  }
  // The common list removes PULSE_SERVER; With replaces that removal by the test's socket, so
  // clients cannot fall back on the user's server.
  s.ClientEnv = With(common, "PULSE_SERVER", "unix:" + s.Socket.string());
  // Up once the sink is the default: with PipeWire, wireplumber has set it
  // up and will link streams to it.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  for (;;) {
    const Outcome info = RunProgram({"pactl", "info"}, s.ClientEnv, 5s);
    if (info.ExitCode == 0 && info.Stdout.find(std::string("Default Sink: ") + PulseServer::Sink) != std::string::npos) {
      return {};
    }
    // Looked at only after a failed try, and a pactl run may itself take up to five seconds, so
    // giving up can come somewhat after the ten. What pactl last said goes into the reason.
    if (std::chrono::steady_clock::now() > deadline) {
      const std::string said = info.Stdout + info.Stderr;
      s.Stop();
      return std::string(NameOf(system)) + " never offered the null sink: " + said;
    }
    std::this_thread::sleep_for(20ms);
  }
}

std::string PlaymodlPath() { return PLAYMODL_PATH; }

}  // namespace playmodl_test
