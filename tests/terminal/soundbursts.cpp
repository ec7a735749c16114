// Counts the bursts of sound in a recording: raw signed 16-bit mono samples
// at the given rate, a burst being audible samples with no gap of silence
// longer than the given milliseconds inside it. Prints one line per burst:
// its start and length in milliseconds.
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
  auto report = [&] {
    if (start >= 0) std::printf("%ld %ld\n", start * 1000 / rate, (last - start + 1) * 1000 / rate);
  };
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    long n = static_cast<long>(i / 2);
    auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                            (static_cast<std::uint8_t>(bytes[i + 1]) << 8));
    if (std::abs(sample) < Audible) continue;
    if (start < 0 || n - last > gap) {
      report();
      start = n;
    }
    last = n;
  }
  report();
  return 0;
}
