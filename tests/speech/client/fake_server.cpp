// The fake speech server's thread.
#include "fake_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

namespace playmodl_test {

namespace link = speech::protocol;
using namespace std::chrono_literals;

// A thread of its own plays the server: Serve takes one connection at a time and Talk sees it
// through, from greeting to last request, before the next is accepted. The test's thread meanwhile
// reads hellos_, which is atomic, and requests_, which mutex_ guards.
FakeServer::FakeServer(const SpeechRuntime& runtime, Greeting greeting) : greeting_(greeting) {
  std::filesystem::create_directories(runtime.Folder());
  std::filesystem::permissions(runtime.Folder(), std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  const std::string path = runtime.Socket().string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::copy(path.begin(), path.end(), address.sun_path);
  listener_ = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
      listen(listener_, 16) != 0) {
    // With listener_ back at -1, Listening() is false and the destructor finds no thread to join
    // and nothing to close.
    close(listener_);
    listener_ = -1;
    return;
  }
  thread_ = std::thread([this] { Serve(); });
}

FakeServer::~FakeServer() {
  stop_ = true;
  // The join comes before the close because Serve still polls listener_ until it sees stop_.
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) close(listener_);
}

std::vector<link::Message> FakeServer::Requests() {
  std::lock_guard guard(mutex_);
  return requests_;
}

void FakeServer::Serve() {
  std::vector<int> open;
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    // The 10 ms limit lets the loop notice stop_ when nobody connects.
    if (poll(&p, 1, 10) > 0) {
      const int fd = accept(listener_, nullptr, nullptr);
      if (fd >= 0) {
        // Kept open until the server ends, so a client left without a greeting meets silence, not
        // a hang-up.
        open.push_back(fd);
        Talk(fd);
      }
    }
  }
  for (int fd : open) close(fd);
}

void FakeServer::Talk(int fd) {
  link::Message hello;
  if (link::Receive(fd, hello, link::Clock::now() + 2s) != link::Received::Arrived) return;
  ++hellos_;
  if (greeting_ == Greeting::Never) return;
  if (greeting_ == Greeting::Late) std::this_thread::sleep_for(200ms);
  const auto* greeted = std::get_if<link::Hello>(&hello);
  const std::string build = greeted != nullptr ? greeted->Build : std::string();
  // Sending the client's own build back makes this server pass as one of the same build.
  link::Message answer = link::Welcome{true, build};
  if (greeting_ == Greeting::OtherBuild) answer = link::Welcome{true, "0.9 another build"};
  if (greeting_ == Greeting::OtherVersion) answer = link::OtherVersion{link::Version - 1};
  if (!link::Send(fd, answer)) return;
  link::Message request;
  // Half a second without a request ends the talk.
  while (link::Receive(fd, request, link::Clock::now() + 500ms) == link::Received::Arrived) {
    {
      std::lock_guard guard(mutex_);
      // Noted before the answer goes out, so a client that has its answer finds its request
      // already in Requests().
      requests_.push_back(request);
    }
    if (std::holds_alternative<link::Speak>(request)) {
      link::Send(fd, link::Started{30});
      // Done follows Started by the 30 ms announced, so a client that waits for it runs at least
      // that long.
      std::this_thread::sleep_for(30ms);
      link::Send(fd, link::Done{});
    } else if (std::holds_alternative<link::Prepare>(request)) {
      link::Send(fd, link::Ready{});
    } else if (std::holds_alternative<link::Tone>(request)) {
      if (greeting_ == Greeting::NoDevice) {
        link::Send(fd, link::NoDevice{link::Fault::NoSoundServer, "no sound device here"});
      } else {
        link::Send(fd, link::Ready{});
      }
    }
  }
}

}  // namespace playmodl_test
