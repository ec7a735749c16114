// Finding the user's speech server: reaching it, starting it when there is
// none, and replacing one that has stopped for good. PLAYMODL uses it for
// every character and for --prepare.
#pragma once

#include <string>

#include "speech/protocol/link.h"

namespace speech::client {

// The speech program: the server, its helper and the speaker of last resort.
inline constexpr const char* SpeechProgram = "playmodl-speech";

// Where it is: installed in ../libexec/nucleopad beside this program's bin
// folder, or in a build beside this program.
std::string SpeechProgramPath();

// A greeted connection to a server of this build (the program's), or -1 when
// none answered by the deadline or none can be used. A server is started
// (in a session of its own, holding the lock) when none holds the lock; one
// of another build steps aside and one of this build is started; one that
// does not greet and has not stamped its lock for StuckAfter is killed and
// replaced for the next PLAYMODL.
int Reach(const std::string& program, protocol::Clock::time_point deadline);

}  // namespace speech::client
