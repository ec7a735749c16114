// The messages between the speech server and its clients (PLAYMODL and the
// editor's tone), one record to a packet on the SOCK_SEQPACKET socket.
// speech/README.md gives their order: who sends which, and what answers it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "speech/protocol/forms.h"

namespace speech::protocol {

// Changed whenever a message changes; a server greeted in another version
// steps aside.
inline constexpr std::uint32_t Version = 5;
inline constexpr std::uint32_t Seal = 0x4E505350;  // "NPSP"
// Every record, in every version, is this long and begins with the seal, the
// version and the kind, so that a server greeted by a build of another
// version sees that it was greeted.
inline constexpr std::size_t RecordSize = 124;
// Texts longer than this are cut.
inline constexpr std::size_t MostTextBytes = 95;

// What may be asked: a volume, a speed, and a whole number of up to five
// digits or words of up to MaxTextBytes spoken in place of the character.
// --prepare makes the bases at the defaults unless told.
inline constexpr int MinVolume = 1;
inline constexpr int MaxVolume = 100;
inline constexpr int MinSpeed = 1;
inline constexpr int MaxSpeed = 255;
inline constexpr std::size_t MaxNumberDigits = 5;
inline constexpr std::int32_t MaxNumber = 99999;
inline constexpr std::size_t MaxTextBytes = 80;
inline constexpr int DefaultVolume = 100;
inline constexpr int DefaultSpeed = 25;

enum class Role : std::uint8_t {
  Speech,  // a PLAYMODL, which uses only a server of its own build
  Tone,    // the editor's tone, which holds the server while the editor runs
};

// Why a request was not played: no device to be had (a PLAYMODL may find
// one itself, through ALSA), a sound server that is there but does not
// answer (it would hang the PLAYMODL too), a sound the server could not
// make (a PLAYMODL makes it itself), or a request out of range.
enum class Fault : std::uint8_t { NoSoundServer, SoundServerHangs, NotMade, OutOfRange };

// A client's first message.
struct Hello {
  Role Client = Role::Speech;
  std::string Build;  // BuildOf the speech program, for Role::Speech
  bool operator==(const Hello&) const = default;
};
// The server's answer to Hello.
struct Welcome {
  bool DeviceReady = false;  // the sound server's streams are open
  std::string Build;         // the server's own
  bool operator==(const Welcome&) const = default;
};
// A character, a whole number, or words, to be spoken: answered by Started
// and then Done, or by NoDevice.
struct Speak {
  int Volume = 0;              // MinVolume to MaxVolume
  int Speed = 0;               // MinSpeed to MaxSpeed
  std::uint8_t Character = 0;  // a code page 437 byte
  std::int32_t Number = -1;    // -1, or 0 to MaxNumber: spoken as a number in place of the character
  SpokenForm Form = SpokenForm::Letters;
  std::string Text;            // not empty: words (code page 437, up to MaxTextBytes) said in place of the character
  bool operator==(const Speak&) const = default;
};
// Be ready to speak the bases so, without a sound: answered by Ready once the
// four bases are made, or by NoDevice.
struct Prepare {
  int Volume = DefaultVolume;  // taken into its range
  int Speed = DefaultSpeed;
  SpokenForm Form = SpokenForm::Letters;
  bool operator==(const Prepare&) const = default;
};
// A square wave until ToneOff (or LongestTone): answered by Ready or NoDevice.
struct Tone {
  int Hz = 0;
  bool operator==(const Tone&) const = default;
};
// Not answered.
struct ToneOff {
  bool operator==(const ToneOff&) const = default;
};
// The sound is playing.
struct Started {
  int LengthMs = 0;
  bool operator==(const Started&) const = default;
};
// Its last sample has been played.
struct Done {
  bool operator==(const Done&) const = default;
};
// After Prepare or Tone.
struct Ready {
  bool operator==(const Ready&) const = default;
};
struct NoDevice {
  Fault Why = Fault::NoSoundServer;
  std::string Text;  // for a person
  bool operator==(const NoDevice&) const = default;
};
// Answered by Counts.
struct Status {
  bool operator==(const Status&) const = default;
};
struct Counts {
  int Played = 0;   // sounds the server has played
  int Refused = 0;  // connections of other users it closed
  bool operator==(const Counts&) const = default;
};
// A record of another version of the protocol: all that can be read of it.
// Sent, it is a greeting in that version.
struct OtherVersion {
  std::uint32_t Version = 0;
  bool operator==(const OtherVersion&) const = default;
};

// The kind of a record is its message's place in this list, from 1.
using Message = std::variant<Hello, Welcome, Speak, Prepare, Tone, ToneOff, Started, Done, Ready, NoDevice, Status,
                             Counts, OtherVersion>;

using Record = std::array<std::byte, RecordSize>;
Record Encode(const Message& message);
// The message a packet holds; nothing when the packet is no record of this
// protocol: another length than RecordSize, no seal, a kind or a field out
// of its range, a text longer than its room, or bytes after the last field.
std::optional<Message> Decode(std::span<const std::byte> packet);

}  // namespace speech::protocol
