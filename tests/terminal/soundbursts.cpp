// Counts the bursts of sound in a recording: raw signed 16-bit mono samples
// at the given rate, a burst being audible samples with no gap of silence
// longer than the given milliseconds inside it. Prints one line per burst:
// its start and length in milliseconds, and its frequency in Hz from the
// number of times the signal crosses zero.
//   soundbursts FILE RATE GAP_MS
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: soundbursts FILE RATE GAP_MS\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const long rate = std::atol(argv[2]);
  const long gap = std::atol(argv[3]) * rate / 1000;
  constexpr int Audible = 300;  // about -40 dB below full scale
  long start = -1, last = -1;
  long crossings = 0, crossingsAtLast = 0;
  bool negative = false;
  auto report = [&] {
    if (start < 0) return;
    const long length = last - start + 1;
    std::printf("%ld %ld %ld\n", start * 1000 / rate, length * 1000 / rate, crossingsAtLast * rate / 2 / length);
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    long n = static_cast<long>(i / 2);
    auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                            (static_cast<std::uint8_t>(bytes[i + 1]) << 8));
    if (sample != 0 && (sample < 0) != negative) {
      negative = sample < 0;
      ++crossings;
    }
    if (std::abs(sample) < Audible) continue;
    if (start < 0 || n - last > gap) {
      report();
      start = n;
      crossings = 0;
    }
    last = n;
    crossingsAtLast = crossings;
  }
  report();
  return 0;
}
