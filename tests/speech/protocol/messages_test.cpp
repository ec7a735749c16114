// The messages as records: each one encoded and decoded again, the bytes of
// a few as they must stay, and every packet that is no record refused, as
// Decode and as Receive over a socket see it.
#include "speech/protocol/messages.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "speech/protocol/link.h"

namespace speech::protocol {
namespace {

std::vector<std::byte> Bytes(std::initializer_list<int> values) {
  std::vector<std::byte> out;
  for (int v : values) out.push_back(static_cast<std::byte>(v));
  return out;
}

std::vector<std::byte> Packet(const Message& m) {
  const Record record = Encode(m);
  return {record.begin(), record.end()};
}

TEST(Messages, EachComesBackAsItWasSent) {
  const std::string longest(MostTextBytes, 'x');
  const std::vector<Message> messages = {
      Hello{Role::Speech, "1.0 fd00:1234:1700000000.123456789:654321"},
      Hello{Role::Tone, ""},
      Welcome{true, "1.0 build"},
      Welcome{false, longest},
      Speak{MaxVolume, MaxSpeed, 0xFF, -1, SpokenForm::Nato},
      Speak{MinVolume, MinSpeed, 'A', MaxNumber, SpokenForm::Clear},
      Speak{-7, 1000, 0, -2, SpokenForm::Letters},  // out of range, but a record all the same
      Speak{MaxVolume, MaxSpeed, ' ', -1, SpokenForm::Nato, longest},  // words at their longest
      Prepare{37, 99, SpokenForm::Clear},
      Tone{500},
      ToneOff{},
      Started{1234},
      Done{},
      Ready{},
      NoDevice{Fault::SoundServerHangs, "the sound server does not answer"},
      NoDevice{Fault::OutOfRange, longest},
      Status{},
      Counts{12, 3},
      OtherVersion{3},
  };
  for (const Message& m : messages) {
    const std::optional<Message> back = Decode(Packet(m));
    ASSERT_TRUE(back) << "message " << m.index();
    EXPECT_EQ(*back, m) << "message " << m.index();
  }
}

TEST(Messages, AreTheseBytes) {
  struct Case {
    Message Sent;
    std::vector<std::byte> Starts;  // zeros after
  };
  const std::vector<Case> cases = {
      {Hello{Role::Speech, "1.0"}, Bytes({0x50, 0x53, 0x50, 0x4E, 5, 0, 0, 0, 1, 0, 0, 0, 0, 3, '1', '.', '0'})},
      {Speak{37, 99, 't', -1, SpokenForm::Nato},
       Bytes({0x50, 0x53, 0x50, 0x4E, 5, 0, 0, 0, 3, 0, 0, 0,  // seal, version, kind
              37, 0, 0, 0, 99, 0, 0, 0, 't', 0xFF, 0xFF, 0xFF, 0xFF, 2, 0})},
      {Speak{37, 99, ' ', -1, SpokenForm::Letters, "saved"},
       Bytes({0x50, 0x53, 0x50, 0x4E, 5, 0, 0, 0, 3, 0, 0, 0, 37, 0, 0, 0, 99, 0, 0, 0, ' ', 0xFF, 0xFF, 0xFF, 0xFF, 0,
              5, 's', 'a', 'v', 'e', 'd'})},
      {NoDevice{Fault::NotMade, "no"}, Bytes({0x50, 0x53, 0x50, 0x4E, 5, 0, 0, 0, 10, 0, 0, 0, 2, 2, 'n', 'o'})},
      // Another version's greeting: its version, and a Hello's kind.
      {OtherVersion{3}, Bytes({0x50, 0x53, 0x50, 0x4E, 3, 0, 0, 0, 1})},
  };
  for (const Case& c : cases) {
    std::vector<std::byte> expected = c.Starts;
    expected.resize(RecordSize);
    EXPECT_EQ(Packet(c.Sent), expected) << "message " << c.Sent.index();
  }
}

TEST(Messages, ALongerTextIsCut) {
  const std::optional<Message> back = Decode(Packet(NoDevice{Fault::NoSoundServer, std::string(200, 'y')}));
  ASSERT_TRUE(back);
  EXPECT_EQ(std::get<NoDevice>(*back).Text, std::string(MostTextBytes, 'y'));
}

// Any record of another version, whatever its kind and fields, is read as
// one: a server greeted so steps aside.
TEST(Messages, AnotherVersionsRecordIsOnlyThat) {
  std::vector<std::byte> record = Packet(Speak{37, 99, 't', -1, SpokenForm::Nato});
  record[4] = std::byte{3};
  EXPECT_EQ(Decode(record), Message(OtherVersion{3}));
}

// Each a change to a good record, or a packet of its own.
struct Garbled {
  const char* What;
  std::function<std::vector<std::byte>()> Make;
};

std::vector<std::byte> Changed(const Message& m, std::size_t at, int value) {
  std::vector<std::byte> p = Packet(m);
  p.at(at) = static_cast<std::byte>(value);
  return p;
}

const std::vector<Garbled>& GarbledPackets() {
  static const std::vector<Garbled> cases = {
      {"empty", [] { return std::vector<std::byte>(); }},
      {"short", [] { auto p = Packet(Done{}); p.pop_back(); return p; }},
      {"long", [] { auto p = Packet(Done{}); p.push_back(std::byte{0}); return p; }},
      {"no seal", [] { return Changed(Done{}, 0, 0x51); }},
      {"kind 0", [] { return Changed(Done{}, 8, 0); }},
      {"a kind past the last", [] { return Changed(Done{}, 8, static_cast<int>(std::variant_size_v<Message>)); }},
      {"the header's padding", [] { return Changed(Done{}, 10, 1); }},
      {"a byte after the fields", [] { return Changed(Tone{500}, 16, 1); }},
      {"a byte at the end", [] { return Changed(Ready{}, RecordSize - 1, 1); }},
      {"a flag of 2", [] { return Changed(Welcome{true, "b"}, 12, 2); }},
      {"an unknown role", [] { return Changed(Hello{Role::Tone, "b"}, 12, 2); }},
      {"an unknown form", [] { return Changed(Speak{100, 25, 'A', -1, SpokenForm::Nato}, 25, 3); }},
      {"an unknown fault", [] { return Changed(NoDevice{Fault::OutOfRange, "b"}, 12, 4); }},
      {"a text longer than its room", [] { return Changed(Hello{Role::Speech, "b"}, 13, MostTextBytes + 1); }},
      {"a text shorter than its bytes", [] { return Changed(Hello{Role::Speech, "bb"}, 13, 1); }},
  };
  return cases;
}

TEST(Messages, APacketThatIsNoRecordIsRefused) {
  for (const Garbled& g : GarbledPackets()) EXPECT_FALSE(Decode(g.Make())) << g.What;
}

// Over a socket: a record arrives, anything else ends the connection.
TEST(Messages, ReceiveTakesARecordAndTakesAnythingElseAsTheEnd) {
  std::array<int, 2> pair{};
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair.data()), 0);
  const auto soon = [] { return Clock::now() + std::chrono::milliseconds(200); };
  Message got;
  ASSERT_TRUE(Send(pair[0], Started{250}));
  ASSERT_EQ(Receive(pair[1], got, soon()), Received::Arrived);
  EXPECT_EQ(got, Message(Started{250}));
  EXPECT_EQ(Receive(pair[1], got, soon()), Received::TimedOut);
  for (const Garbled& g : GarbledPackets()) {
    if (g.Make().empty()) continue;  // an empty packet is as the end
    const std::vector<std::byte> packet = g.Make();
    ASSERT_EQ(send(pair[0], packet.data(), packet.size(), 0), static_cast<ssize_t>(packet.size())) << g.What;
    EXPECT_EQ(Receive(pair[1], got, soon()), Received::Closed) << g.What;
  }
  close(pair[0]);
  close(pair[1]);
}

}  // namespace
}  // namespace speech::protocol
