// The emergency save: a new file, never one that exists, and the home folder
// when the current one cannot take it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "commands/files/emergency.h"
#include "editor/editor.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Emergency : public ::testing::Test {
 protected:
  // The current folder and HOME are noted before they are changed, so that TearDown can put them
  // back. The run comes last: it leaves three bases in the program's global state, which the tests
  // then save.
  void SetUp() override {
    old_ = fs::current_path();
    // A writable array, because mkdtemp puts the final name in place of the Xs.
    char pattern[] = "/tmp/nucleopad-emergency-XXXXXX";
    root_ = ::mkdtemp(pattern);
    fs::create_directories(root_ / "work");
    fs::create_directories(root_ / "home");
    fs::current_path(root_ / "work");
    const char* home = std::getenv("HOME");
    oldHome_ = home ? home : "";
    ::setenv("HOME", (root_ / "home").c_str(), 1);
    // Three bases typed at width 4, not saved.
    harness::RunEditor(run_, script::Script({harness::Answers({"Q", "", "", ""}), script::TypeText("ACG")}));
  }
  void TearDown() override {
    // Left first, so that the process does not stand in the folder being removed.
    fs::current_path(old_);
    fs::remove_all(root_);
    ::setenv("HOME", oldHome_.c_str(), 1);
  }
  // A member, so that the backend the program was given by pointer is still there while a test
  // calls EmergencySave.
  harness::Run run_;
  fs::path root_, old_;
  std::string oldHome_;
};

TEST_F(Emergency, WritesSelfFormToTheFirstFreeName) {
  std::ofstream("nucleopad.save") << "earlier";
  auto saved = files::EmergencySave();
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, "nucleopad.save.1");
  EXPECT_EQ(Read("nucleopad.save"), "earlier");
  // At width 4 the three bases and the blank after them fill the line, so the label of the next
  // one, 1 + 4 = 5, is written too.
  EXPECT_EQ(Read("nucleopad.save.1"), ">nucleopad.save.1\r\n    1 ACG \r\n    5 ");
  EXPECT_FALSE(core::Unsaved);
  EXPECT_FALSE(files::EmergencySave());  // nothing new to save
}

// Temporary names anyone could foresee, planted in the current folder, do
// not send the save elsewhere.
TEST_F(Emergency, PlantedTemporaryNamesDoNotSendItElsewhere) {
  for (int n = 0; n < 100; ++n)
    std::ofstream(".nucleopad-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp") << "planted";
  auto saved = files::EmergencySave();
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, "nucleopad.save");
  EXPECT_EQ(Read("nucleopad.save"), ">nucleopad.save\r\n    1 ACG \r\n    5 ");
}

TEST_F(Emergency, NothingWhenEverythingIsSaved) {
  core::Unsaved = false;
  EXPECT_FALSE(files::EmergencySave());
  // SetUp leaves the work folder empty, so an entry here could only come from the save.
  EXPECT_TRUE(fs::is_empty("."));
}

TEST_F(Emergency, FallsBackToTheHomeFolder) {
  fs::remove(root_ / "work");  // the current folder is gone
  auto saved = files::EmergencySave();
  ASSERT_TRUE(saved);
  EXPECT_EQ(fs::path(*saved), root_ / "home" / "nucleopad.save");
  EXPECT_TRUE(fs::exists(root_ / "home" / "nucleopad.save"));
}

TEST_F(Emergency, TypingAndReplacingMarkTheSequenceUnsavedAndASaveClearsIt) {
  EXPECT_TRUE(core::Unsaved);
  harness::Run run;
  harness::RunEditor(run, script::Script({harness::Answers({"Q", "", "", ""}), script::TypeText("A"),
                                            {script::Alt('s')}, harness::Answers({"kept.seq", ""})}));
  EXPECT_FALSE(core::Unsaved);
  // The flag is clear before this run and no base is typed in it, so only the replacement can set
  // it.
  harness::RunEditor(run, script::Script({harness::Answers({"Q", "", "", ""}), {script::Alt('r')},
                                            harness::Answers({"3", "T"})}));
  EXPECT_TRUE(core::Unsaved);
}

}  // namespace
