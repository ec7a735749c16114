// The records: a header of the seal, the version and the kind, then the
// message's fields in the order Fields gives, each little-endian: a number
// in four bytes, a flag or a choice in one, a text as its length in one
// byte and then its bytes. Zeros fill the record.
#include "speech/protocol/messages.h"

#include <algorithm>
#include <tuple>
#include <type_traits>
#include <utility>

namespace speech::protocol {

namespace {

// Each message's fields in their order in the record: the one list both the
// encoding and the decoding follow.
auto Fields(Hello& m) { return std::tie(m.Client, m.Build); }
auto Fields(Welcome& m) { return std::tie(m.DeviceReady, m.Build); }
auto Fields(Speak& m) { return std::tie(m.Volume, m.Speed, m.Character, m.Number, m.Form, m.Text); }
auto Fields(Prepare& m) { return std::tie(m.Volume, m.Speed, m.Form); }
auto Fields(Tone& m) { return std::tie(m.Hz); }
auto Fields(Started& m) { return std::tie(m.LengthMs); }
auto Fields(NoDevice& m) { return std::tie(m.Why, m.Text); }
auto Fields(Counts& m) { return std::tie(m.Played, m.Refused); }
// The rest have none (another version's has only its header).
template <typename M>
std::tuple<> Fields(M&) {
  return {};
}

// The largest value of each choice.
constexpr std::uint8_t Largest(Role) { return static_cast<std::uint8_t>(Role::Tone); }
constexpr std::uint8_t Largest(Fault) { return static_cast<std::uint8_t>(Fault::OutOfRange); }
constexpr std::uint8_t Largest(SpokenForm) { return static_cast<std::uint8_t>(SpokenForm::Nato); }

constexpr std::size_t HeaderSize = 12;
// The kind OtherVersion is sent as: any version's greeting.
constexpr std::size_t HelloKind = 1;

class Writer {
 public:
  explicit Writer(Record& record) : record_(record) {}
  void Header(std::uint32_t version, std::size_t kind) {
    at_ = 0;
    Put(static_cast<std::int32_t>(Seal));
    Put(static_cast<std::int32_t>(version));
    Put(static_cast<std::uint8_t>(kind));
    at_ = HeaderSize;
  }
  void Put(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) Put(static_cast<std::uint8_t>(bits >> shift));
  }
  void Put(std::uint8_t value) { record_[at_++] = static_cast<std::byte>(value); }
  void Put(bool value) { Put(static_cast<std::uint8_t>(value ? 1 : 0)); }
  template <typename Choice>
    requires std::is_enum_v<Choice>
  void Put(Choice value) {
    Put(static_cast<std::uint8_t>(value));
  }
  // Every message's fields fit: the longest is two bytes and a text.
  void Put(const std::string& text) {
    const std::size_t size = std::min(text.size(), MostTextBytes);
    Put(static_cast<std::uint8_t>(size));
    for (std::size_t i = 0; i < size; ++i) Put(static_cast<std::uint8_t>(text[i]));
  }

 private:
  Record& record_;
  std::size_t at_ = HeaderSize;
};

class Reader {
 public:
  explicit Reader(std::span<const std::byte> packet) : packet_(packet) {}
  std::uint32_t Word(std::size_t at) const {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value |= std::to_integer<std::uint32_t>(packet_[at + i]) << (8 * i);
    return value;
  }
  void Get(std::int32_t& value) {
    if (!Room(4)) return;
    value = static_cast<std::int32_t>(Word(at_));
    at_ += 4;
  }
  void Get(std::uint8_t& value) {
    if (Room(1)) value = std::to_integer<std::uint8_t>(packet_[at_++]);
  }
  void Get(bool& value) {
    std::uint8_t byte = 0;
    Get(byte);
    ok_ = ok_ && byte <= 1;
    value = byte == 1;
  }
  template <typename Choice>
    requires std::is_enum_v<Choice>
  void Get(Choice& value) {
    std::uint8_t byte = 0;
    Get(byte);
    ok_ = ok_ && byte <= Largest(value);
    value = static_cast<Choice>(byte);
  }
  void Get(std::string& text) {
    std::uint8_t size = 0;
    Get(size);
    if (size > MostTextBytes || !Room(size)) {
      ok_ = false;
      return;
    }
    text.assign(reinterpret_cast<const char*>(packet_.data() + at_), size);
    at_ += size;
  }
  // Every field read, and nothing but zeros after the last.
  bool Whole() const {
    return ok_ && std::all_of(packet_.begin() + static_cast<std::ptrdiff_t>(at_), packet_.end(),
                              [](std::byte b) { return b == std::byte{0}; });
  }

 private:
  bool Room(std::size_t bytes) {
    ok_ = ok_ && at_ + bytes <= packet_.size();
    return ok_;
  }
  std::span<const std::byte> packet_;
  std::size_t at_ = HeaderSize;
  bool ok_ = true;
};

template <std::size_t Index>
std::optional<Message> DecodeAs(Reader& in) {
  std::variant_alternative_t<Index, Message> message{};
  std::apply([&in](auto&... field) { (in.Get(field), ...); }, Fields(message));
  if (!in.Whole()) return std::nullopt;
  return Message(std::in_place_index<Index>, std::move(message));
}

// Every kind but OtherVersion, the last, which has none of its own.
template <std::size_t... Index>
std::optional<Message> DecodeKind(std::size_t kind, Reader& in, std::index_sequence<Index...>) {
  std::optional<Message> out;
  ((kind == Index + 1 ? (out = DecodeAs<Index>(in), true) : false) || ...);
  return out;
}

}  // namespace

Record Encode(const Message& message) {
  Record record{};
  Writer out(record);
  if (const auto* other = std::get_if<OtherVersion>(&message)) {
    out.Header(other->Version, HelloKind);
    return record;
  }
  out.Header(Version, message.index() + 1);
  std::visit([&out](auto copy) { std::apply([&out](const auto&... field) { (out.Put(field), ...); }, Fields(copy)); },
             message);
  return record;
}

std::optional<Message> Decode(std::span<const std::byte> packet) {
  if (packet.size() != RecordSize) return std::nullopt;
  Reader in(packet);
  if (in.Word(0) != Seal) return std::nullopt;
  if (const std::uint32_t version = in.Word(4); version != Version) return OtherVersion{version};
  if (packet[9] != std::byte{0} || packet[10] != std::byte{0} || packet[11] != std::byte{0}) return std::nullopt;
  const auto kind = std::to_integer<std::size_t>(packet[8]);
  return DecodeKind(kind, in, std::make_index_sequence<std::variant_size_v<Message> - 1>());
}

}  // namespace speech::protocol
