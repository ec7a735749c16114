// The speech server's loop: one thread polls the socket, the clients, the
// signals and the sound server's news, and waits for the helper while it
// makes a sound; PulseAudio plays in a thread of its own.
#include "speech/server/server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "speech/output/output.h"
#include "speech/protocol/build.h"
#include "speech/protocol/limits.h"
#include "speech/protocol/link.h"
#include "speech/server/store.h"
#include "speech/synth/espeak.h"

namespace speech::server {

namespace {

using namespace protocol;  // the messages and the limits
using output::Output;
using namespace std::chrono_literals;

// PLAYMODL_IDLE_SECONDS: a whole number of seconds, at most LongestIdle
// (9.2 billion seconds, some 290 years, would take the clock's nanoseconds
// past their range).
std::chrono::seconds IdleLimit() {
  const char* text = std::getenv("PLAYMODL_IDLE_SECONDS");
  if (text == nullptr || *text == '\0') return DefaultIdle;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);  // too many digits: the largest
  if (*end != '\0' || value <= 0) return DefaultIdle;
  return std::chrono::seconds(std::min<long long>(value, LongestIdle.count()));
}

struct Job {
  int Fd = -1;
  bool Preparing = false;  // Prepare's: made, not played
  Speak What;
};

struct Client {
  Clock::time_point Since = Clock::now();
  bool Greeted = false;
  bool Speech = false;  // a PLAYMODL (else the editor's tone)
  bool Toning = false;
};

class Server {
 public:
  explicit Server(int lockFd) : lockFd_(lockFd), idle_(IdleLimit()) {}
  ~Server();
  int Run();

 private:
  bool Listen();
  void StartOutput(int rate);
  void Accept();
  void Read(int fd);
  void Drop(int fd);
  void DropSilent();
  void Greet(int fd, Client& client, const Message& m);
  void Handle(int fd, Client& client, const Message& m);
  void Pump();
  void Check();
  void Retire();
  void WatchOutput();
  void SayNoDevice(int fd, const std::string& why = {});
  bool Hanging() const { return out_ && out_->Current() != Output::State::Failed && !out_->Answering(); }
  void GiveUpPlaying(const std::string& why = {});
  void EndSound();
  bool Finished() const;

  int lockFd_;
  std::chrono::seconds idle_;
  int listener_ = -1;
  int signals_ = -1;
  std::string socketPath_;
  ino_t socketInode_ = 0;
  dev_t socketDevice_ = 0;
  std::string build_;
  std::unique_ptr<SoundStore> store_;
  int rate_ = synth::ExpectedSampleRate;
  std::unique_ptr<Output> out_;
  bool everReady_ = false;
  std::optional<Clock::time_point> lostAt_;
  Clock::time_point retryAt_{};
  std::map<int, Client> clients_;
  std::deque<Job> queue_;
  std::optional<Job> playing_;
  Clock::time_point checkAt_{};
  Clock::time_point playLimit_{};
  Clock::time_point acceptAt_{};  // out of descriptors: the listener waits until then
  Clock::time_point lastUse_ = Clock::now();
  Clock::time_point nextSelfCheck_ = Clock::now() + CheckEvery;
  bool retired_ = false;
  bool stop_ = false;
  int played_ = 0;
  int refused_ = 0;
};

Server::~Server() {
  for (const auto& [fd, client] : clients_) close(fd);
  if (listener_ >= 0) Retire();
  if (signals_ >= 0) close(signals_);
}

bool Server::Listen() {
  const std::optional<std::string> folder = protocol::Folder();
  if (!folder) return false;
  socketPath_ = protocol::SocketPath(*folder);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath_.size() >= sizeof(address.sun_path)) return false;
  std::copy(socketPath_.begin(), socketPath_.end(), address.sun_path);
  listener_ = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (listener_ < 0) return false;
  // Whatever is there was left by a server that died, or by one that has
  // stepped aside: the lock says the path is this server's now.
  unlink(socketPath_.c_str());
  const mode_t oldMask = umask(077);
  const bool bound = bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  umask(oldMask);
  if (!bound || listen(listener_, 64) != 0) return false;
  struct stat st {};
  if (stat(socketPath_.c_str(), &st) != 0) return false;
  socketInode_ = st.st_ino;
  socketDevice_ = st.st_dev;
  return true;
}

// Gives the socket and the lock up, so that another server may start now.
void Server::Retire() {
  struct stat st {};
  if (stat(socketPath_.c_str(), &st) == 0 && st.st_ino == socketInode_ && st.st_dev == socketDevice_) {
    unlink(socketPath_.c_str());
  }
  if (listener_ >= 0) close(listener_);
  listener_ = -1;
  if (lockFd_ >= 0) close(lockFd_);
  lockFd_ = -1;
  retired_ = true;
  // The editor's tone link holds no request; it finds the next server itself.
  std::vector<int> idle;
  for (const auto& [fd, client] : clients_) {
    if (!client.Speech) idle.push_back(fd);
  }
  for (int fd : idle) Drop(fd);
}

void Server::StartOutput(int rate) {
  out_ = output::StartOutput(rate, output::Use::Server);
}

// Why there is no device, to a client waiting for a sound or a tone.
void Server::SayNoDevice(int fd, const std::string& why) {
  if (fd < 0) return;
  if (Hanging()) {
    Send(fd, NoDevice{Fault::SoundServerHangs, output::NotAnswering});
  } else if (!why.empty()) {
    Send(fd, NoDevice{Fault::NoSoundServer, why});
  } else {
    Send(fd, NoDevice{Fault::NoSoundServer, out_ ? out_->Error() : std::string("no sound server")});
  }
}

// The sound playing will not be heard to its end: its client hears why, and
// what is left of it is dropped, so that a sound server answering again
// never plays it late.
void Server::GiveUpPlaying(const std::string& why) {
  if (!playing_) return;
  SayNoDevice(playing_->Fd, why);
  EndSound();
}

// The sound playing is over, heard or not: the stream rests until the next.
void Server::EndSound() {
  if (out_) out_->Rest();
  playing_.reset();
  lastUse_ = Clock::now();
}

void Server::Accept() {
  for (;;) {
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0 && (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)) {
      // The listener stays readable while there is no descriptor to take
      // the connection: looked at again in a while, not at once.
      acceptAt_ = Clock::now() + AcceptPause;
      return;
    }
    if (fd < 0) return;
    if (!protocol::PeerOfSameUser(fd)) {
      close(fd);  // another user's process: not a word
      ++refused_;
      continue;
    }
    clients_[fd] = Client{};
    lastUse_ = Clock::now();
  }
}

void Server::Drop(int fd) {
  auto it = clients_.find(fd);
  if (it == clients_.end()) return;
  if (it->second.Toning && out_) out_->ToneOff();
  close(fd);
  clients_.erase(it);
  std::erase_if(queue_, [fd](const Job& j) { return j.Fd == fd; });
  // A PLAYMODL that goes while its sound plays has been ended (a key typed
  // in the editor cuts the speech short): the sound stops at once.
  if (playing_ && playing_->Fd == fd) EndSound();
  lastUse_ = Clock::now();
}

void Server::DropSilent() {
  const auto now = Clock::now();
  std::vector<int> silent;
  for (const auto& [fd, client] : clients_) {
    if (!client.Greeted && now - client.Since >= GreetLimit) silent.push_back(fd);
  }
  for (int fd : silent) Drop(fd);
}

void Server::Read(int fd) {
  for (;;) {
    auto it = clients_.find(fd);
    if (it == clients_.end()) return;
    Message m;
    switch (protocol::Receive(fd, m, Clock::now())) {
      case protocol::Received::Arrived:
        Handle(fd, it->second, m);
        break;
      case protocol::Received::Closed:
        Drop(fd);
        return;
      case protocol::Received::TimedOut:
        return;
    }
  }
}

// The first message: Hello, or another version's greeting. A PLAYMODL of
// another build (or version) starts a server of its own: this one steps aside.
void Server::Greet(int fd, Client& client, const Message& m) {
  const auto* hello = std::get_if<Hello>(&m);
  const bool otherVersion = std::holds_alternative<OtherVersion>(m);
  if (hello == nullptr && !otherVersion) {
    Drop(fd);
    return;
  }
  client.Greeted = true;
  client.Speech = hello != nullptr && hello->Client == Role::Speech;
  Send(fd, Welcome{out_ && out_->Current() == Output::State::Ready, build_});
  if (otherVersion || (client.Speech && hello->Build != build_)) {
    if (!retired_) Retire();
    Drop(fd);
  }
}

bool InRange(const Speak& r) {
  return r.Volume >= MinVolume && r.Volume <= MaxVolume && r.Speed >= MinSpeed && r.Speed <= MaxSpeed &&
         r.Number >= -1 && r.Number <= MaxNumber && r.Text.size() <= MaxTextBytes;
}

void Server::Handle(int fd, Client& client, const Message& m) {
  lastUse_ = Clock::now();
  if (!client.Greeted) {
    Greet(fd, client, m);
  } else if (const auto* speak = std::get_if<Speak>(&m)) {
    if (!InRange(*speak)) {
      Send(fd, NoDevice{Fault::OutOfRange, "a request out of range"});
      Drop(fd);
      return;
    }
    queue_.push_back(Job{fd, false, *speak});
  } else if (const auto* prepare = std::get_if<Prepare>(&m)) {
    const int volume = std::clamp(prepare->Volume, MinVolume, MaxVolume);
    const int speed = std::clamp(prepare->Speed, MinSpeed, MaxSpeed);
    queue_.push_back(Job{fd, true, Speak{volume, speed, 'A', -1, prepare->Form}});
  } else if (const auto* tone = std::get_if<Tone>(&m)) {
    if (out_ && out_->Current() == Output::State::Ready && out_->ToneOn(tone->Hz)) {
      client.Toning = true;
      Send(fd, Ready{});
    } else {
      SayNoDevice(fd);
    }
  } else if (std::holds_alternative<ToneOff>(m)) {
    if (client.Toning && out_) out_->ToneOff();
    client.Toning = false;
  } else if (std::holds_alternative<Status>(m)) {
    Send(fd, Counts{played_, refused_});
  } else {
    Drop(fd);  // no request of a client's
  }
}

void Server::Pump() {
  while (!playing_ && !queue_.empty()) {
    const Output::State state = out_ ? out_->Current() : Output::State::Failed;
    Job job = queue_.front();
    if (state == Output::State::Connecting && !Hanging()) {
      if (!job.Preparing) store_->SoundOf(job.What);  // made while the sound server answers
      return;
    }
    queue_.pop_front();
    if (state != Output::State::Ready || Hanging()) {
      SayNoDevice(job.Fd);
      continue;
    }
    store_->Ahead(job.What.Volume, job.What.Speed, job.What.Form);
    if (job.Preparing) {
      // Ready means the four bases are made: the first base is as quick as any.
      while (store_->AnyAhead()) store_->MakeAhead();
      Send(job.Fd, Ready{});
      continue;
    }
    const std::vector<std::int16_t>* made = store_->SoundOf(job.What);
    if (made == nullptr) {
      Send(job.Fd, NoDevice{Fault::NotMade, "the sound could not be made"});
      continue;
    }
    const std::vector<std::int16_t>& sound = *made;
    const std::chrono::milliseconds length = output::LengthOf(sound, rate_);
    if (sound.empty()) {
      Send(job.Fd, Started{0});
      Send(job.Fd, Done{});
      continue;
    }
    if (!out_->Play(sound)) {
      SayNoDevice(job.Fd);
      continue;
    }
    Send(job.Fd, Started{static_cast<int>(length.count())});
    ++played_;
    playing_ = job;
    const auto now = Clock::now();
    playLimit_ = now + length + PlayMargin;
    const auto until = out_->UntilPlayed();
    if (!until && Hanging()) {
      GiveUpPlaying();
      continue;
    }
    checkAt_ = now + (until ? *until : length);
  }
}

// The sound playing: played yet, says the stream's latest timing report?
// Given up when the sound server no longer answers, or does not play it in
// time.
void Server::Check() {
  if (!playing_ || Clock::now() < checkAt_) return;
  const auto until = out_ ? out_->UntilPlayed() : std::nullopt;
  const auto now = Clock::now();
  if (until && *until > CloseEnough && now + *until <= playLimit_) {
    checkAt_ = now + *until;
    return;
  }
  if (!until || *until > CloseEnough) {
    GiveUpPlaying(until ? "the sound server did not play the sound in time" : "");
    Pump();
    return;
  }
  if (playing_->Fd >= 0) Send(playing_->Fd, Done{});
  EndSound();
  Pump();
}

// A sound server that never answered: nothing to wait for. One that went
// away: looked for again for a while.
void Server::WatchOutput() {
  if (!out_) return;
  out_->Acknowledge();
  if (Hanging()) {
    GiveUpPlaying();
    Pump();  // everyone waiting hears why
    return;
  }
  const Output::State state = out_->Current();
  if (state == Output::State::Ready) {
    everReady_ = true;
    lostAt_.reset();
    return;
  }
  if (state != Output::State::Failed) return;
  const auto now = Clock::now();
  if (!everReady_) {
    Pump();  // everyone waiting hears why
    stop_ = true;
    return;
  }
  if (!lostAt_) {
    lostAt_ = now;
    retryAt_ = now + ReconnectEvery;
    GiveUpPlaying();
    Pump();  // everyone waiting hears why
  }
  if (now - *lostAt_ > GiveUpAfter) {
    stop_ = true;
    return;
  }
  if (now >= retryAt_) {
    StartOutput(rate_);
    retryAt_ = now + ReconnectEvery;
  }
}

bool Server::Finished() const {
  // Without a sound server: on for a moment, so that everyone already on
  // the way hears why.
  if (stop_) return queue_.empty() && !playing_ && clients_.empty() && Clock::now() - lastUse_ > EndLinger;
  if (retired_) return queue_.empty() && !playing_ && clients_.empty();
  return false;
}

int Server::Run() {
  // SIGTERM and SIGINT are read from a descriptor; PulseAudio's thread,
  // started later, inherits the mask and never sees them.
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGTERM);
  sigaddset(&mask, SIGINT);
  sigprocmask(SIG_BLOCK, &mask, nullptr);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGHUP, SIG_IGN);
  signals_ = signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
  build_ = BuildOf("/proc/self/exe");
  if (signals_ < 0 || !Listen()) return 1;

  store_ = std::make_unique<SoundStore>();  // its helper starts while the sound server connects
  StartOutput(synth::ExpectedSampleRate);
  if (!store_->Error().empty()) return 1;
  if (store_->SampleRate() != synth::ExpectedSampleRate) {
    rate_ = store_->SampleRate();
    StartOutput(rate_);
  }

  std::vector<pollfd> fds;
  while (!Finished()) {
    fds.clear();
    fds.push_back({signals_, POLLIN, 0});
    fds.push_back({out_ ? out_->WakeFd() : -1, POLLIN, 0});
    const auto now = Clock::now();
    fds.push_back({now < acceptAt_ ? -1 : listener_, POLLIN, 0});
    for (const auto& [fd, client] : clients_) fds.push_back({fd, POLLIN, 0});
    Clock::time_point greetBy = Clock::time_point::max();
    for (const auto& [fd, client] : clients_) {
      if (!client.Greeted) greetBy = std::min(greetBy, client.Since + GreetLimit);
    }

    Clock::time_point wake = now + CheckEvery;
    if (now < acceptAt_) wake = std::min(wake, acceptAt_);
    wake = std::min(wake, greetBy);
    if (playing_) wake = std::min(wake, checkAt_);
    if (lostAt_) wake = std::min(wake, retryAt_);
    if (clients_.empty() && queue_.empty() && !playing_) {
      wake = std::min(wake, lastUse_ + (stop_ ? EndLinger + 1ms : idle_));
    }
    // Sounds to make ahead are made when nothing is due within a few ms.
    const bool spare = store_->AnyAhead() && (!playing_ || checkAt_ - now > AheadRoom) && queue_.empty();
    // To the microsecond: the answer that a sound has been played is due then.
    const auto left = spare ? 0 : std::max<long long>(0, std::chrono::ceil<std::chrono::microseconds>(wake - now).count());
    const timespec timeout{static_cast<time_t>(left / 1000000), static_cast<long>(left % 1000000) * 1000};
    ppoll(fds.data(), fds.size(), &timeout, nullptr);

    if (fds[0].revents & POLLIN) {
      signalfd_siginfo info{};
      if (read(signals_, &info, sizeof(info)) > 0) break;
    }
    if (fds[1].revents & POLLIN) WatchOutput();
    if (listener_ >= 0 && fds[2].fd >= 0 && (fds[2].revents & POLLIN)) Accept();
    for (std::size_t i = 3; i < fds.size(); ++i) {
      if (fds[i].revents != 0) Read(fds[i].fd);
    }
    if (lostAt_) WatchOutput();
    if (Clock::now() >= greetBy) DropSilent();
    Pump();
    Check();
    if (spare && queue_.empty()) store_->MakeAhead();

    const auto after = Clock::now();
    if (clients_.empty() && queue_.empty() && !playing_ && after - lastUse_ >= idle_) break;
    if (!retired_ && after >= nextSelfCheck_) {
      nextSelfCheck_ = after + CheckEvery;
      futimens(lockFd_, nullptr);  // alive: see StuckAfter
      struct stat st {};
      if (stat(socketPath_.c_str(), &st) != 0 || st.st_ino != socketInode_ || st.st_dev != socketDevice_) {
        // Taken away (its folder removed, say): no one can reach this server.
        if (listener_ >= 0) close(listener_);
        listener_ = -1;
        break;
      }
    }
  }
  return 0;
}

}  // namespace

int Serve(int lockFd) {
  Server server(lockFd);
  return server.Run();
}

}  // namespace speech::server
