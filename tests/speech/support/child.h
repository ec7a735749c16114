// Running programs from the tests: PLAYMODL itself, the sound server and the
// recorder, each with its own environment and nothing of the terminal.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace playmodl_test {

// Variables to set (a value) or to remove (nothing) in the child's environment.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// This process's environment with the changes made, as NAME=value entries.
std::vector<std::string> ChildEnvironment(const EnvChanges& changes);

struct Outcome {
  int ExitCode = -1;  // -1 when it was killed
  std::string Stdout;
  std::string Stderr;
};

// Runs the program to its end (killed after the limit) with standard input
// from /dev/null.
Outcome RunProgram(const std::vector<std::string>& argv, const EnvChanges& env = {},
            std::chrono::milliseconds limit = std::chrono::seconds(20));

// A program left running in the background; stopped with SIGTERM, then
// SIGKILL, when this goes.
class Background {
 public:
  Background() = default;
  // Standard output goes to the file when one is named, else to /dev/null;
  // standard error to the log file when one is named.
  Background(const std::vector<std::string>& argv, const EnvChanges& env,
             const std::filesystem::path& stdoutFile = {}, const std::filesystem::path& logFile = {});
  ~Background();
  Background(Background&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}
  Background& operator=(Background&& other) noexcept;
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  bool Running();  // false once it has ended by itself
  void Stop();
  // Sends the signal to it and to everything it started.
  void Signal(int signal) const;

 private:
  pid_t pid_ = -1;
};

// A folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string ReadAll(const std::filesystem::path& file);

// The changes with the variable set to the value (replacing an earlier entry).
EnvChanges With(EnvChanges changes, const std::string& name, const std::optional<std::string>& value);

// A runtime folder of a test's own ($XDG_RUNTIME_DIR), where PLAYMODL keeps
// its speech server's socket; a server started in it is ended with it.
class SpeechRuntime {
 public:
  SpeechRuntime();
  ~SpeechRuntime();
  SpeechRuntime(const SpeechRuntime&) = delete;
  SpeechRuntime& operator=(const SpeechRuntime&) = delete;

  const std::filesystem::path& Path() const { return dir_.Path(); }
  std::filesystem::path Folder() const { return Path() / "nucleopad"; }
  std::filesystem::path Socket() const { return Folder() / "speech"; }
  EnvChanges Env(EnvChanges base = {}) const { return With(std::move(base), "XDG_RUNTIME_DIR", Path().string()); }

  // Whether a server holds the folder's lock.
  bool ServerRunning() const;
  // Waits up to the limit for no server to hold it.
  bool WaitServerGone(std::chrono::milliseconds limit) const;
  // The process answering on the socket, if any (a connection that says
  // nothing, which counts as use).
  std::optional<pid_t> ServerPid() const;
  struct Status {
    int Played = 0;
    int Refused = 0;
  };
  std::optional<Status> ServerStatus() const;
  // Ends the server with SIGTERM (then SIGKILL) and waits until it has gone.
  void StopServer();

 private:
  TempDir dir_;
};

// Whether the process has ended: gone, or ended and not yet waited for.
bool ProcessEnded(pid_t pid);

// How often the process's threads have been switched out (woken up, and
// taken off the processor) so far; -1 when it is gone.
long Wakeups(pid_t pid);

// The processes of a program's name whose environment has the variable at the value.
std::vector<pid_t> ProcessesWith(const std::string& name, const std::string& variable, const std::string& value);

struct Wav {
  int SampleRate = 0;
  std::vector<std::int16_t> Samples;
};

// A mono 16-bit PCM WAV file; nothing if it is not exactly that.
std::optional<Wav> ReadWav(const std::filesystem::path& file);

// The two sound servers the tests play through: PulseAudio itself, and
// PipeWire with its PulseAudio server (pipewire-pulse, with wireplumber, in a
// D-Bus session of its own), which PLAYMODL reaches the same way.
enum class SoundSystem { PulseAudio, PipeWire };
const char* NameOf(SoundSystem system);
// "pulseaudio" or "pipewire"; nothing for any other word.
std::optional<SoundSystem> SoundSystemNamed(const std::string& name);

// A sound server of the caller's own, with a null sink as its only device,
// in PLAYMODL's own sample format so that what reaches the sink's monitor is
// exactly what PLAYMODL wrote.
struct PulseServer {
  static constexpr int Rate = 22050;
  static constexpr const char* Sink = "playmodl_test";
  SoundSystem System = SoundSystem::PulseAudio;
  std::filesystem::path Socket;
  std::filesystem::path Log;
  std::vector<Background> Processes;  // in the order started
  EnvChanges ClientEnv;  // for a client of this server and of no other
  std::string Monitor() const { return std::string(Sink) + ".monitor"; }

  PulseServer() = default;
  ~PulseServer() { Stop(); }
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;
  // Ends its processes, the last started first.
  void Stop();
  // Stops (SIGSTOP) or continues (SIGCONT) every process of the server: a
  // sound server that hangs, and one that answers again.
  void Freeze();
  void Thaw();
};

// Starts the server with everything it keeps under root (which must outlive
// it). Empty when it runs, else why it could not start.
std::string StartSoundServer(SoundSystem system, const std::filesystem::path& root, PulseServer& server);
inline std::string StartPulseServer(const std::filesystem::path& root, PulseServer& server) {
  return StartSoundServer(SoundSystem::PulseAudio, root, server);
}

// The path of the PLAYMODL under test.
std::string PlaymodlPath();

}  // namespace playmodl_test
