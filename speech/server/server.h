// The speech server: one per user, started by the first PLAYMODL that finds
// none. It keeps espeak-ng started, the sounds it has made, and the streams
// to the sound server open, so that a request is played at once and
// answered the moment its last sample has been played.
//
// It ends after PLAYMODL_IDLE_SECONDS (DefaultIdle unless set) with no
// request and no connection (the editor keeps one while it runs, for its
// tone; one that has not greeted within GreetLimit is closed), when its
// sound server has gone for good, on SIGTERM or SIGINT, when its socket is
// taken away, and once a PLAYMODL of another build has greeted it (it steps
// aside at once and ends when it has answered everyone waiting).
#pragma once

namespace speech::server {

// Runs the server. lockFd holds the lock of the speech folder (taken by the
// PLAYMODL that started it); the socket is made anew. The exit code.
int Serve(int lockFd);

}  // namespace speech::server
