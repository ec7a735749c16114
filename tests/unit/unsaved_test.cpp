// The unsaved sequence kept at the end: written after Esc or Alt-X and an
// empty name when bases were typed or replaced since the last save, readable
// by the user alone, and never when nothing is unsaved.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "commands/files/open.h"
#include "commands/files/unsaved.h"
#include "editor/editor.h"
#include "harness.h"

namespace {

namespace fs = std::filesystem;
using harness::Answers;
using script::Alt;
using script::KeyEnter;
using script::KeyEsc;
using script::Script;
using script::TypeText;

// Runs the whole editor on scripted keys inside a temporary folder, then calls KeepUnsaved and
// checks the file, its permissions and the report to the user. The state that links the two steps
// is the editor's own, left behind when the run ends, so QuitAfter has to come before KeepUnsaved.
// KeepUnsaved has three outcomes here: an empty optional when there is nothing to keep, a
// KeptSequence with an empty Error when the file was written, and one with a failure to report.
// HOME and XDG_STATE_HOME point into the temporary folder, so the user's real folders stay out of
// it.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

unsigned ModeOf(const fs::path& path) {
  struct stat info {};
  // The mask leaves at most 07777, so 0xFFFF can't equal a real mode and a missing file fails the
  // comparison.
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0xFFFF;
}

// An environment variable set, or removed, for the life of the test.
class EnvScope {
 public:
  EnvScope(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied into a string at once, because the pointer from getenv may not
    // survive the setenv or unsetenv below.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  // Scopes for the same variable must end in reverse order, as nested locals do; otherwise an
  // outer value would be put back too early.
  ~EnvScope() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  // A copy would restore the variable a second time, at the end of its own life.
  EnvScope(const EnvScope&) = delete;
  EnvScope& operator=(const EnvScope&) = delete;

 private:
  // Only the pointer is held, so the name must outlive the scope; the tests pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

class Unsaved : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a literal.
    char pattern[] = "/tmp/nucleopad-unsaved-XXXXXX";
    root_ = ::mkdtemp(pattern);
    old_ = fs::current_path();
    fs::current_path(root_);
    fs::create_directory(root_ / "home");
    home_.emplace("HOME", (root_ / "home").string());
    // Only "home" is created; "state" is left missing so that a test can tell whether KeepUnsaved
    // made it.
    state_.emplace("XDG_STATE_HOME", (root_ / "state").string());
  }
  void TearDown() override {
    state_.reset();
    home_.reset();
    // The process leaves the temporary folder before it is removed, so later tests don't start in
    // a deleted directory.
    fs::current_path(old_);
    fs::remove_all(root_);
  }
  // Esc or Alt-X, then an empty name, after the keys given.
  void QuitAfter(std::vector<pc::PcKey> keys) {
    harness::Run run;
    harness::RunEditor(run, Script({Answers({"Q", "", "", ""}), keys, {KeyEsc, KeyEnter}}));
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0);
  }
  fs::path Kept() const { return root_ / "state" / "nucleopad" / "unsaved.txt"; }

  fs::path root_, old_;
  // Optional, because the values depend on root_, which is known only in SetUp, and because
  // TearDown ends them before the folder goes.
  std::optional<EnvScope> home_, state_;
};

TEST_F(Unsaved, EscThenAnEmptyNameKeepsTheBasesInSelfForm) {
  QuitAfter(TypeText("ACGTAC"));
  std::optional<files::KeptSequence> kept = files::KeepUnsaved();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->Error, "");
  EXPECT_EQ(fs::path(kept->Path), Kept());
  EXPECT_EQ(ReadAll(Kept()), ">" + Kept().string() + "\r\n    1 ACGT\r\n    5 AC ");
  EXPECT_EQ(ModeOf(Kept()), 0600u);
  EXPECT_EQ(ModeOf(Kept().parent_path()), 0700u);
  EXPECT_EQ(files::KeptReport(*kept), "nucleopad: the unsaved sequence is kept in " + Kept().string() +
                                          "; open it with: nucleopad " + Kept().string());
  EXPECT_EQ(files::LoadSequence(kept->Path).Cells, "ACGTAC");
  EXPECT_FALSE(files::KeepUnsaved());  // kept once
}

TEST_F(Unsaved, AReplacedBaseIsUnsavedToo) {
  QuitAfter(Script({{Alt('r')}, Answers({"1", "G", "q"})}));
  ASSERT_TRUE(files::KeepUnsaved());
  // FullRead does not move the end: cell 1 is the only cell written.
  EXPECT_EQ(ReadAll(Kept()), ">" + Kept().string() + "\r\n    1 G");
}

TEST_F(Unsaved, NothingWhenNothingIsUnsaved) {
  QuitAfter({});
  EXPECT_FALSE(files::KeepUnsaved());
  QuitAfter(Script({TypeText("ACG"), {Alt('s')}, Answers({"saved.seq", ""})}));
  EXPECT_FALSE(files::KeepUnsaved());
  EXPECT_FALSE(fs::exists(root_ / "state"));
}

TEST_F(Unsaved, BasesTypedAfterTheLastSave) {
  QuitAfter(Script({TypeText("ACG"), {Alt('s')}, Answers({"saved.seq", ""}), TypeText("T")}));
  ASSERT_TRUE(files::KeepUnsaved());
  // The whole sequence is kept, not just the T typed since the save.
  EXPECT_EQ(files::LoadSequence(Kept().string()).Cells, "ACGT");
}

TEST_F(Unsaved, ReplacesTheOneKeptBeforeAndKeepsItPrivate) {
  fs::create_directories(Kept().parent_path());
  // Longer than the new content, so leftovers would show if the old file were overwritten without
  // being shortened.
  std::ofstream(Kept()) << "an older sequence, much longer than the new one";
  fs::permissions(Kept(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
  QuitAfter(TypeText("T"));
  ASSERT_TRUE(files::KeepUnsaved());
  EXPECT_EQ(ReadAll(Kept()), ">" + Kept().string() + "\r\n    1 T ");
  EXPECT_EQ(ModeOf(Kept()), 0600u);
  EXPECT_EQ(fs::directory_iterator(Kept().parent_path())->path(), Kept());  // no temporary file left
}

TEST_F(Unsaved, TheHomeFolderWithoutXdgStateHome) {
  // Unset and relative must act alike: the XDG base directory rules have a relative path ignored.
  for (std::optional<std::string> state : {std::optional<std::string>(), std::optional<std::string>("relative/state")}) {
    EnvScope scope("XDG_STATE_HOME", state);
    QuitAfter(TypeText("GATTACA"));
    std::optional<files::KeptSequence> kept = files::KeepUnsaved();
    ASSERT_TRUE(kept);
    const fs::path expected = root_ / "home" / ".local" / "state" / "nucleopad" / "unsaved.txt";
    EXPECT_EQ(fs::path(kept->Path), expected);
    EXPECT_EQ(files::LoadSequence(kept->Path).Cells, "GATTACA");
    for (const fs::path& folder : {root_ / "home" / ".local", root_ / "home" / ".local" / "state",
                                   expected.parent_path()})
      EXPECT_EQ(ModeOf(folder), 0700u) << folder;
    // The second round must make the folders again, or their modes would be those of the first
    // round.
    fs::remove_all(root_ / "home" / ".local");
  }
  // A relative value would have been resolved against the current folder, which is root_.
  EXPECT_FALSE(fs::exists(root_ / "relative"));
}

TEST_F(Unsaved, AFolderThatCannotBeMadeIsReported) {
  // With a regular file in the path, making a folder below it fails with ENOTDIR, whose text is
  // expected here.
  std::ofstream(root_ / "state") << "a file where the folder should be";
  QuitAfter(TypeText("AC"));
  std::optional<files::KeptSequence> kept = files::KeepUnsaved();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->Error, "Not a directory");
  EXPECT_EQ(files::KeptReport(*kept),
            "nucleopad: the unsaved sequence could not be kept in " + Kept().string() + ": Not a directory");
  // A failed attempt leaves the bases marked as unsaved, while a successful one makes the next
  // call return nothing.
  EXPECT_TRUE(core::Unsaved);
}

TEST_F(Unsaved, NoFolderKnown) {
  EnvScope noState("XDG_STATE_HOME", std::nullopt);
  EnvScope noHome("HOME", std::nullopt);
  QuitAfter(TypeText("AC"));
  std::optional<files::KeptSequence> kept = files::KeepUnsaved();
  ASSERT_TRUE(kept);
  EXPECT_EQ(files::KeptReport(*kept),
            "nucleopad: the unsaved sequence could not be kept: neither XDG_STATE_HOME nor HOME is set");
}

TEST_F(Unsaved, ThePathIsQuotedForTheShellWhereItMustBe) {
  EnvScope state("XDG_STATE_HOME", (root_ / "it's here").string());
  QuitAfter(TypeText("AC"));
  std::optional<files::KeptSequence> kept = files::KeepUnsaved();
  ASSERT_TRUE(kept);
  const std::string path = (root_ / "it's here" / "nucleopad" / "unsaved.txt").string();
  // Inside single quotes the shell takes no escapes, so the apostrophe is written as '\'': close
  // the quotes, an escaped apostrophe, open them again. Only the command to copy is quoted; the
  // path named first stays plain.
  const std::string quoted = "'" + root_.string() + "/it'\\''s here/nucleopad/unsaved.txt'";
  EXPECT_EQ(files::KeptReport(*kept),
            "nucleopad: the unsaved sequence is kept in " + path + "; open it with: nucleopad " + quoted);
}

}  // namespace
