// Every input the fuzzers keep in the repository, replayed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/keydecoder_check.h"
#include "fuzz/program_check.h"
#include "fuzz/reader_check.h"
#include "harness.h"

namespace {

// Runs each stored corpus file through the check function of its fuzz target, which returns an
// empty string when the invariants hold and otherwise a text that the failure shows. Files are
// read whole as raw bytes, with no whitespace skipped.
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <typename Check>
void Replay(const char* target, Check check) {
  auto dir = harness::SourceDir() / "tests" / "fuzz" / "corpus" / target;
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    auto bytes = ReadAll(entry.path());
    EXPECT_EQ(check(bytes.data(), bytes.size()), "") << entry.path();
    ++replayed;
  }
  // Without this an empty corpus folder would pass, having checked nothing.
  EXPECT_GT(replayed, 0);
}

TEST(FuzzCorpus, ProgramInputsKeepTheInvariants) { Replay("program", fuzzcheck::CheckProgram); }

TEST(FuzzCorpus, KeyDecoderInputsKeepTheInvariants) { Replay("keydecoder", fuzzcheck::CheckKeyDecoder); }

TEST(FuzzCorpus, ReaderInputsKeepTheInvariants) { Replay("reader", fuzzcheck::CheckReader); }

}  // namespace
