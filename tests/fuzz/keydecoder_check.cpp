// The first byte chooses the locale; the rest alternate between a length
// byte and that many bytes fed at once. A length byte with its top bit set
// also lets time pass before its piece (up to twice the escape delay).
//
// Checks: the decoder holds no more than its bound, never gives more keys
// than bytes, gives only known scan codes, resolves everything once the delay
// has run out, and gives the same keys however the bytes of one moment are
// split into pieces.
#include "fuzz/keydecoder_check.h"

#include <span>
#include <vector>

#include "pc/keydecoder.h"
#include "pc/pckeys.h"

namespace fuzzcheck {

namespace {

using pc::KeyDecoder;
using pc::Millis;
using pc::PcKey;

bool KnownScan(std::uint8_t scan) {
  if (scan == 0 || scan == 3 || scan == 14) return true;  // 3: Ctrl-@, the NUL key
  if (scan == pc::scan::NoCharacter) return true;            // a character without a code
  if (scan >= 15 && scan <= 50) return true;     // Alt and a letter, Shift-Tab
  if (scan >= 59 && scan <= 83) return true;     // F1-F10, the cursor keys and keypad
  if (scan >= 84 && scan <= 165) return true;    // modified function and cursor keys
  return false;
}

struct Piece {
  Millis At;
  std::span<const std::uint8_t> Bytes;
};

std::vector<PcKey> Drain(KeyDecoder& decoder) {
  std::vector<PcKey> keys;
  while (auto key = decoder.Next()) keys.push_back(*key);
  return keys;
}

}  // namespace

std::string CheckKeyDecoder(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return "";
  KeyDecoder::Config config;
  config.Utf8 = (data[0] & 1) == 0;
  std::vector<Piece> pieces;
  Millis now = 0;
  std::size_t i = 1;
  std::size_t total = 0;
  while (i < size) {
    std::uint8_t len = data[i++];
    if (len & 0x80) now += (len & 0x7F) % (2 * config.EscDelay + 1);
    std::size_t n = std::min<std::size_t>(len & 0x1F, size - i);
    pieces.push_back({now, std::span(data + i, n)});
    i += n;
    total += n;
  }

  // As pieces, at their times.
  KeyDecoder decoder(config);
  std::vector<PcKey> keys;
  for (const Piece& p : pieces) {
    decoder.Expire(p.At);
    decoder.Feed(p.Bytes, p.At);
    auto got = Drain(decoder);
    keys.insert(keys.end(), got.begin(), got.end());
  }
  decoder.Expire(now + config.EscDelay);
  auto rest = Drain(decoder);
  keys.insert(keys.end(), rest.begin(), rest.end());
  if (decoder.Deadline()) return "bytes still held after the delay ran out";
  if (keys.size() > total) return "more keys than bytes";
  for (const PcKey& k : keys)
    if (k.Char == 0 && !KnownScan(k.Scan)) return "unknown scan code " + std::to_string(k.Scan);

  // The bytes of each moment fed one at a time must give the same keys.
  KeyDecoder single(config);
  std::vector<PcKey> singly;
  for (const Piece& p : pieces) {
    single.Expire(p.At);
    for (std::uint8_t b : p.Bytes) single.Feed(std::span(&b, 1), p.At);
    auto got = Drain(single);
    singly.insert(singly.end(), got.begin(), got.end());
  }
  single.Expire(now + config.EscDelay);
  auto singleRest = Drain(single);
  singly.insert(singly.end(), singleRest.begin(), singleRest.end());
  if (singly != keys) return "keys depend on how the bytes were split";
  return "";
}

}  // namespace fuzzcheck
