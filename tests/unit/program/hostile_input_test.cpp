// Input no user should send, and every key there is: each has a defined
// result and loses nothing.
#include <gtest/gtest.h>

#include "editor/editor.h"
#include "fuzz/program_check.h"
#include "harness.h"

namespace {

using script::Script;
using script::TypeText;

std::string Pasted(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += "ACGTacgt0123*;$%"[i % 16];
  return s;
}

TEST(HostileInput, APasteOf10000BasesFillsTheBufferExactly) {
  harness::Run run;
  run.Backend.KeepFrames = false;
  std::string paste = Pasted(10000);
  harness::RunEditor(run, Script({harness::Answers({"Q", "60", "", ""}), TypeText(paste + "XY")}));
  EXPECT_EQ(std::string(core::SeqBuffer.begin(), core::SeqBuffer.end()), paste);
  EXPECT_EQ(core::EndPos, 10001);
  EXPECT_EQ(core::CurPos, 10001);
  EXPECT_EQ(harness::Ticks(run.Backend), 1 + 2);  // position 9000, then the two refused
}

TEST(HostileInput, APasteAtEveryOptionPromptKeepsFiveCharacters) {
  harness::Run run;
  run.Backend.KeepFrames = false;
  std::string paste = std::string(10000, '7');
  harness::RunEditor(run, harness::Answers({paste, paste, "00099" + paste, "+" + paste}));
  EXPECT_EQ(core::SpeakText, "Y");
  EXPECT_EQ(core::WidthText, "77777");
  EXPECT_EQ(core::LineWidth, 4);
  EXPECT_EQ(core::SpeedText, "00099");
  EXPECT_EQ(core::VolumeText, "100");
}

// Every character code and every extended key at the command loop, and the
// same bytes at the start-up prompts: the editor's invariants hold throughout.
TEST(HostileInput, EveryKeyKeepsTheInvariants) {
  std::vector<std::uint8_t> bytes = {'Q', '\r', '\r', '\r', '\r'};
  for (int c = 1; c < 256; ++c)
    if (c != 27) bytes.push_back(static_cast<std::uint8_t>(c));  // Esc would end the run
  for (int s = 0; s < 256; ++s)
    if (s != 45) bytes.insert(bytes.end(), {0, static_cast<std::uint8_t>(s), '\r', 'q', '\r', '\r'});
  EXPECT_EQ(fuzzcheck::CheckProgram(bytes.data(), bytes.size()), "");
  std::vector<std::uint8_t> startup;
  for (int c = 0; c < 256; ++c) startup.push_back(static_cast<std::uint8_t>(c));
  EXPECT_EQ(fuzzcheck::CheckProgram(startup.data(), startup.size()), "");
}

}  // namespace
