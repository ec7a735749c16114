// A speech server that is not PLAYMODL's own, at the socket PLAYMODL looks
// for: it greets as it is told to, notes what it is asked and answers a
// request to speak, to prepare or to sound a tone.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "child.h"
#include "speech/protocol/link.h"

namespace playmodl_test {

class FakeServer {
 public:
  enum class Greeting {
    Echo,          // as a server of the client's own build; plays for 30 ms, is ready, sounds a tone
    OtherBuild,    // as a server of another build
    OtherVersion,  // as a server of another version of the protocol
    Never,         // takes the connection and says nothing
    Late,          // greets as Echo, but only after 200 ms
    NoDevice,      // as Echo, but without a sound device for a tone
  };
  FakeServer(const SpeechRuntime& runtime, Greeting greeting);
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  bool Listening() const { return listener_ >= 0; }
  int Hellos() const { return hellos_; }
  // What came after the greetings.
  std::vector<speech::protocol::Message> Requests();

 private:
  void Serve();
  void Talk(int fd);

  Greeting greeting_;
  int listener_ = -1;
  std::atomic<bool> stop_{false};
  std::atomic<int> hellos_{0};
  std::mutex mutex_;
  std::vector<speech::protocol::Message> requests_;
  std::thread thread_;
};

}  // namespace playmodl_test
