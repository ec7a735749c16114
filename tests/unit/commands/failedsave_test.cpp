// Saves that fail: the reason below the name, nothing lost, and a retry
// under a good name that writes.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "harness.h"
#include "machine.h"
#include "platform/atomicfile.h"
#include "saving.h"

namespace {

namespace fs = std::filesystem;
using harness::ReadAll;
using harness::WriteAll;
using saving::SaveQuit;
using saving::Scratch;
using saving::WorkedSelf;
using saving::WorkedStart;
using script::Alt;
using script::KeyEnter;
using script::KeyEsc;
using script::Script;
using script::TypeText;

// A condition on the whole test process that a failing save needs without
// root, lifted when it is reset. A case's Prepare sets it; the test lifts it
// once the failure's message is answered, before the retry.
std::shared_ptr<void> Imposed;

// The permissions of a file or folder are what a normal user meets: run as
// root, the test acts as the user nobody (65534) until this is destroyed;
// the scratch folder and what is in it are then nobody's. Whatever was made
// unwritable is made writable again at the end, so it can be removed.
class NormalUser {
 public:
  static constexpr uid_t Nobody = 65534;
  NormalUser(const Scratch& scratch, std::vector<fs::path> locked)
      : locked_(std::move(locked)), root_(::geteuid() == 0) {
    if (!root_) return;
    bool given = ::chown(scratch.Path().c_str(), Nobody, Nobody) == 0;
    for (const auto& e : fs::recursive_directory_iterator(scratch.Path()))
      given = ::lchown(e.path().c_str(), Nobody, Nobody) == 0 && given;
    groups_.resize(static_cast<std::size_t>(std::max(::getgroups(0, nullptr), 0)));
    groups_.resize(static_cast<std::size_t>(std::max(::getgroups(static_cast<int>(groups_.size()), groups_.data()), 0)));
    if (given && ::setgroups(0, nullptr) == 0 && ::setegid(Nobody) == 0) ::seteuid(Nobody);
  }
  ~NormalUser() {
    if (root_) {
      // Each call undoes one step, whichever steps were taken.
      bool back = ::seteuid(0) == 0;
      back = ::setegid(0) == 0 && back;
      back = ::setgroups(groups_.size(), groups_.data()) == 0 && back;
      if (!back) std::abort();  // the rest of the tests would run as someone else
    }
    for (const fs::path& p : locked_) ::chmod(p.c_str(), 0755);
  }
  // Whether permissions now hold for this process.
  bool Holds() const { return ::geteuid() != 0; }

 private:
  std::vector<fs::path> locked_;
  std::vector<gid_t> groups_;
  bool root_;
};

// Makes the test a normal user's for a failure of permissions; the target,
// or empty when no user but root can be had.
std::string AsNormalUser(Scratch& scratch, std::vector<fs::path> locked, const fs::path& target) {
  auto user = std::make_shared<NormalUser>(scratch, std::move(locked));
  if (!user->Holds()) return "";
  Imposed = user;
  return target.string();
}

// Rows 1 to 9 of the Base window's interior.
std::vector<std::string> BaseRows(const pc::Cells& cells) {
  std::vector<std::string> rows;
  for (int r = 9; r <= 17; ++r) rows.push_back(harness::RowText(cells, r, 55, 24));
  return rows;
}
std::string Padded(std::string text) { return text + std::string(24 - text.size(), ' '); }

struct FailCase {
  const char* Name;
  // Prepares the failure and gives the name to save under; empty to skip.
  std::function<std::string(Scratch&, std::unique_ptr<machine::SmallDisk>&)> Prepare;
  int Errno;
  std::vector<std::string> Shown;  // the reason's rows as the Base window shows them
  const char* Untouched; // an existing file that must keep its contents, if any
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.Name; }

class FailedSave : public ::testing::TestWithParam<FailCase> {};

TEST_P(FailedSave, LosesNothingAndARetryWrites) {
  const FailCase& c = GetParam();
  Scratch scratch;
  std::unique_ptr<machine::SmallDisk> disk;
  struct Lift {
    ~Lift() { Imposed.reset(); }
  } liftAtTheEnd;
  std::string target = c.Prepare(scratch, disk);
  if (target.empty() && ::geteuid() != 0)
    GTEST_SKIP() << "mounting a tmpfs needs root; FileSizeLimit, ReadOnlyFile and ReadOnlyFolder fail without it";
  if (target.empty()) GTEST_SKIP() << "this sandbox refuses to mount a tmpfs, or to act as another user";
  std::string before = c.Untouched ? ReadAll(c.Untouched) : "";

  EXPECT_EQ(platform::WriteWholeFile(target, "x", platform::WriteMode::Replace).Errno, c.Errno);

  // Save and quit, stopped at the message.
  harness::Run run;
  harness::RunEditor(run, Script({WorkedStart(), {KeyEsc}, TypeText(target), {KeyEnter}}));
  ASSERT_FALSE(run.Finished);
  std::vector<std::string> rows = BaseRows(run.Backend.Last.Screen);
  auto failed = std::find(rows.begin(), rows.end(), Padded("Save Failed ..."));
  ASSERT_NE(failed, rows.end()) << harness::DumpScreen(run.Backend.Last.Screen);
  const std::size_t shown = c.Shown.size();
  ASSERT_LE(failed + 2 + static_cast<std::ptrdiff_t>(shown), rows.end());
  EXPECT_EQ(failed[-1], Padded(""));
  for (std::size_t i = 0; i < shown; ++i) EXPECT_EQ(failed[1 + i], Padded(c.Shown[i]));
  EXPECT_EQ(failed[1 + shown], Padded("Press Key ..."));
  EXPECT_FALSE(core::QuitFlag);

  // The same run on: the key closes the message, the editor goes on with
  // everything as it was, and a second save-and-quit under a good name ends it.
  const std::size_t retryKeys = 1 + SaveQuit(scratch.Path() / "seq.txt").size();
  run.Backend.BeforeRead = [&] {
    if (run.Backend.Keys.size() <= retryKeys) Imposed.reset();
  };
  harness::RunEditor(run, Script({WorkedStart(), SaveQuit(target, script::KeyDown), {script::KeyLeft},
                                  SaveQuit(scratch.Path() / "seq.txt")}));
  EXPECT_TRUE(run.Finished);
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(core::EndPos, 7);
  EXPECT_EQ(core::CurPos, 6);
  EXPECT_EQ(core::LineWidth, 4);
  EXPECT_EQ(core::FormText, "1");
  EXPECT_EQ(std::string(core::SeqBuffer.begin(), core::SeqBuffer.begin() + 7), "ACGTAC ");
  EXPECT_EQ(ReadAll(scratch.Path() / "seq.txt"), ">" + (scratch.Path() / "seq.txt").string() + WorkedSelf.substr(8));
  if (c.Untouched) {
    EXPECT_EQ(ReadAll(c.Untouched), before);
  }
  // No temporary file stays behind anywhere in the scratch folder.
  for (const auto& e : fs::recursive_directory_iterator(scratch.Path()))
    EXPECT_EQ(e.path().filename().string().find(".nucleopad"), std::string::npos) << e.path();
}

std::string MountedDisk(Scratch& scratch, std::unique_ptr<machine::SmallDisk>& disk) {
  disk = std::make_unique<machine::SmallDisk>(scratch.Path() / "disk");
  if (!disk->Mounted()) return "";
  WriteAll(scratch.Path() / "disk" / "seq.txt", "the old sequence\r\n");
  return (scratch.Path() / "disk" / "seq.txt").string();
}

INSTANTIATE_TEST_SUITE_P(
    Table, FailedSave,
    ::testing::Values(
        FailCase{"MissingFolder",
                 [](Scratch& s, auto&) { return (s.Path() / "no such folder" / "seq.txt").string(); }, ENOENT,
                 {"No such file or", "directory"}, nullptr},
        FailCase{"NameIsAFolder", [](Scratch& s, auto&) { return s.Path().string(); }, EISDIR,
                 {"Is a directory"}, nullptr},
        FailCase{"FullDeviceWrittenInPlace", [](Scratch&, auto&) { return std::string("/dev/full"); }, ENOSPC,
                 {"No space left on device"}, nullptr},
        FailCase{"FullDisk",
                 [](Scratch& s, std::unique_ptr<machine::SmallDisk>& disk) {
                   std::string target = MountedDisk(s, disk);
                   if (!target.empty()) disk->Fill();
                   return target;
                 },
                 ENOSPC, {"No space left on device"}, "disk/seq.txt"},
        FailCase{"ReadOnlyDisk",
                 [](Scratch& s, std::unique_ptr<machine::SmallDisk>& disk) {
                   std::string target = MountedDisk(s, disk);
                   if (!target.empty() && !disk->MakeReadOnly()) return std::string();
                   return target;
                 },
                 EROFS, {"Read-only file system"}, "disk/seq.txt"},
        // The same failures for every user, root or not.
        FailCase{"FileSizeLimit",
                 [](Scratch& s, auto&) {
                   WriteAll(s.Path() / "limited.txt", "the old sequence\r\n");
                   Imposed = std::make_shared<machine::FileSizeLimit>(0);
                   return (s.Path() / "limited.txt").string();
                 },
                 EFBIG, {"File too large"}, "limited.txt"},
        FailCase{"ReadOnlyFile",
                 [](Scratch& s, auto&) {
                   WriteAll(s.Path() / "readonly.txt", "the old sequence\r\n");
                   ::chmod((s.Path() / "readonly.txt").c_str(), 0444);
                   return AsNormalUser(s, {}, s.Path() / "readonly.txt");
                 },
                 EACCES, {"Permission denied"}, "readonly.txt"},
        FailCase{"ReadOnlyFolder",
                 [](Scratch& s, auto&) {
                   fs::create_directory(s.Path() / "locked");
                   WriteAll(s.Path() / "locked" / "seq.txt", "the old sequence\r\n");
                   ::chmod((s.Path() / "locked").c_str(), 0555);
                   // A file there may be written in place; a new one cannot be made.
                   return AsNormalUser(s, {s.Path() / "locked"}, s.Path() / "locked" / "new.txt");
                 },
                 EACCES, {"Permission denied"}, "locked/seq.txt"}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST(FailedSave, ShowsWhyBelowTheName) {
  Scratch scratch;
  harness::Run run;
  harness::RunEditor(run, Script({WorkedStart(), {Alt('s')}, TypeText("nowhere/seq.txt"), {KeyEnter}}));
  EXPECT_TRUE(harness::MatchesFixture(run.Backend.Last.Screen, "save_failed"));
}

}  // namespace
