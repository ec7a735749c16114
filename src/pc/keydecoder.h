// Turns the bytes a terminal sends for typed keys into PC keys.
//
// The decoder is fed raw bytes and told the time; it never reads a clock or a
// file itself, so every case (Esc against Alt, cut-off sequences, broken
// UTF-8) can be played through it without a terminal. Bytes are matched
// against a table of recognisers, each answering "match", "no match" or
// "partial" (a longer key may still be on its way). A partial match waits
// until the escape delay has passed since the last byte; then Expire resolves
// it as what has arrived: a lone Esc is the Esc key, Esc O is Alt-O, a
// sequence cut off half way is one unknown key.
//
// The time given with bytes is when they arrived, not when the program got
// round to them: a backend reads the terminal during every wait and feeds
// each read with its own time, so bytes typed apart decode apart however
// late the program asks for the keys, and the decoded keys queue in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "pc/backend.h"

namespace pc {

// Milliseconds on a monotonic clock.
using Millis = std::int64_t;

struct KeyDecoderConfig {
  bool Utf8 = true;      // the terminal sends UTF-8; otherwise Latin-1
  Millis EscDelay = 25;  // how long a lone Esc waits for what may follow it
};

class KeyDecoder {
 public:
  using Config = KeyDecoderConfig;

  // The most bytes held for one key; a longer escape sequence is given up as
  // one unknown key and the rest of it is skipped.
  static constexpr std::size_t MaxPending = 32;

  KeyDecoder() : KeyDecoder(Config{}) {}
  explicit KeyDecoder(Config config) : config_(config) {}

  // Takes the bytes the terminal sent, which arrived at time now (never
  // earlier than the bytes before them).
  void Feed(std::span<const std::uint8_t> bytes, Millis now);
  void Feed(std::string_view bytes, Millis now);
  // Resolves the bytes held back once the escape delay since the last byte
  // has run out by now; earlier it does nothing.
  void Expire(Millis now);
  // When Expire would act, while bytes are held back.
  std::optional<Millis> Deadline() const;

  // The most decoded keys a backend lets wait: at this many it stops reading
  // the terminal, and what is typed further waits in the terminal's own
  // buffer until the program has taken some (nothing is dropped). 65,536
  // keys, 128 KiB: a paste of 10,000 keys six times over.
  static constexpr std::size_t QueueLimit = 65536;

  bool HasKey() const { return !keys_.empty(); }
  std::size_t Queued() const { return keys_.size(); }
  bool Full() const { return keys_.size() >= QueueLimit; }
  // The next decoded key, if there is one.
  std::optional<PcKey> Next();
  // Whether key waits among the decoded keys from the from-th (0-based) on.
  bool Holds(PcKey key, std::size_t from) const;

  // Everything a sequence of bytes gives when fed at once, then left to expire.
  static std::vector<PcKey> DecodeAll(std::string_view bytes, Config config = {});

 private:
  void Take(std::uint8_t byte);
  void Decode(bool expired);

  Config config_;
  std::vector<std::uint8_t> pending_;
  std::deque<PcKey> keys_;
  Millis lastByte_ = 0;
  bool skipping_ = false;  // inside an over-long sequence, until its final byte
};

}  // namespace pc
