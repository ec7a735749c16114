// The link to the speech server: where its socket is and the messages that go
// over it. PLAYMODL, the server it starts and the editor's tone all use it.
//
// The server is one per user. Its socket and its lock file are in a private
// folder (0700, of this user) in $XDG_RUNTIME_DIR; whoever holds the lock
// owns the socket, so a socket left behind by a server that died is replaced
// and two servers never start at once. Both sides check that the other end
// is the same user. Messages are fixed-size records on a SOCK_SEQPACKET
// socket, one record a packet.
#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace speech::protocol {

// Changed whenever a message changes meaning; a server greeted with another
// one steps aside.
inline constexpr std::uint32_t Protocol = 3;
inline constexpr std::uint32_t Magic = 0x4E505350;  // "NPSP"

enum class Kind : std::uint8_t {
  Hello = 1,  // both ways first: A the role (client) or 1 when the device is ready (server), Text the build
  Speak,      // A volume, B speed, C the character, or D a whole number (when 0 or more), Text the form
  Prepare,    // A volume, B speed, Text the form: be ready to speak the bases so, no sound
  Tone,       // A the frequency in Hz, until ToneOff
  ToneOff,
  Started,    // the sound is playing; A its length in ms
  Done,       // its last sample has been played
  Ready,      // after Prepare or Tone
  NoDevice,   // A a DeviceFault, Text why
  Status,     // asked: answered with A the sounds played, B the connections refused
};

enum Role : std::int32_t { SpeechClient = 0, ToneClient = 1 };
// Why a request was not played: no device to be had (a PLAYMODL may find
// one itself, through ALSA), a sound server that is there but does not
// answer (it would hang the PLAYMODL too), or a sound the server could not
// make (a PLAYMODL makes it itself).
enum DeviceFault : std::int32_t { NoSoundServer = 0, SoundServerHangs = 1, NotMade = 2 };

struct Message {
  std::uint32_t Seal = Magic;
  std::uint32_t Version = Protocol;
  Kind What = Kind::Hello;
  std::int32_t A = 0;
  std::int32_t B = 0;
  std::int32_t C = 0;
  std::int32_t D = -1;
  std::array<char, 96> Text{};

  void SetText(std::string_view text);
  std::string GetText() const;
};

using Clock = std::chrono::steady_clock;

// The private folder, made when missing: $XDG_RUNTIME_DIR/nucleopad, or
// /tmp/nucleopad-<uid> where XDG_RUNTIME_DIR is not set. Nothing when it is
// not a folder of this user that only this user may enter (then no server
// is used) or the socket's path would be too long.
std::optional<std::string> Folder();
std::string SocketPath(const std::string& folder);
std::string LockPath(const std::string& folder);
// The descriptor the lock is handed to a server on by the PLAYMODL that
// starts it.
inline constexpr int ServerLockFd = 3;

// A connection to the socket, or -1 (errno set). Never blocks.
int Connect(const std::string& socketPath);
// The process at the other end, when it runs as this user; else nothing.
std::optional<pid_t> PeerOfSameUser(int fd);

// One message, without blocking and without SIGPIPE.
bool Send(int fd, const Message& message);
enum class Received { Message, Closed, TimedOut };
// Waits until the deadline for one message; a packet that is no message of
// this protocol's form counts as the connection closed.
Received Receive(int fd, Message& message, Clock::time_point deadline);

}  // namespace speech::protocol
