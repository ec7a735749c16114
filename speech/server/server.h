// The speech server: one per user, started by the first PLAYMODL that finds
// none. It keeps espeak-ng started, the sounds it has made, and the streams
// to the sound server open, so that a request is played at once and
// answered the moment its last sample has been played.
//
// It ends after PLAYMODL_IDLE_SECONDS (600 unless set) with no request and
// no connection (the editor keeps one while it runs, for its tone; one that
// has not greeted within 5 s is closed), when its
// sound server has gone for good, on SIGTERM or SIGINT, when its socket is
// taken away, and once a PLAYMODL of another build has greeted it (it steps
// aside at once and ends when it has answered everyone waiting).
#pragma once

#include <string>
#include <tuple>

#include "speech/protocol/request.h"

namespace playmodl {

// What the server keeps a sound it has made by, so that a request alike is
// played at once: the form, the character as spoken or the number, the
// speed and the volume. Two requests share a sound when their keys are equal.
using SoundKey = std::tuple<std::string, int, int>;
SoundKey SoundKeyOf(const Request& request);

// Runs the server. lockFd holds the lock of the speech folder (taken by the
// PLAYMODL that started it); the socket is made anew. The exit code.
int Serve(int lockFd);

}  // namespace playmodl
