// Every input the fuzzers keep in the repository, replayed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/program_check.h"
#include "harness.h"

namespace {

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives no bytes.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzCorpus, ProgramInputsKeepTheInvariants) {
  auto dir = harness::SourceDir() / "tests" / "fuzz" / "corpus" / "program";
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    auto bytes = ReadAll(entry.path());
    // CheckProgram answers with an empty string when nothing is broken; the path names the input
    // of a failure.
    EXPECT_EQ(fuzzcheck::CheckProgram(bytes.data(), bytes.size()), "") << entry.path();
    ++replayed;
  }
  // Without this, an empty corpus folder would pass with nothing checked.
  EXPECT_GT(replayed, 0);
}

}  // namespace
