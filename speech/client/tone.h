// The editor's tone through the speech server, which keeps a stream to the
// sound server open for it. One connection for the editor's whole run (so
// that the server stays while the editor runs), greeted as a tone client; a
// request and its answer within ToneWaitLimit, so that a tone never keeps
// the editor waiting.
#pragma once

#include "speech/protocol/link.h"

namespace speech::client {

class ToneLink {
 public:
  ToneLink() = default;
  ~ToneLink();
  ToneLink(const ToneLink&) = delete;
  ToneLink& operator=(const ToneLink&) = delete;

  // Sounds hz until Stop. False, at once, when no sound device can sound it
  // now: no server, a server without a device, or one that does not answer
  // within ToneWaitLimit. A server that has ended or stepped aside since the
  // last tone is left for the next one.
  bool Start(int hz);
  void Stop();

 private:
  bool Link(protocol::Clock::time_point deadline);
  void Unlink();

  int fd_ = -1;
  bool sounding_ = false;
};

}  // namespace speech::client
