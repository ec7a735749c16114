// Symbolic links: followed only where the kernel would follow them (in a
// shared folder, only its owner's or the link owner's own), every link of a
// chain judged, and a target swapped between the write and the rename left
// as the other party made it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "harness.h"
#include "machine.h"
#include "platform/atomicfile.h"
#include "writing.h"

namespace {

namespace fs = std::filesystem;
using harness::ReadAll;
using harness::WriteAll;
using writing::Scratch;
using writing::BeforeReplace;
using writing::Save;
using writing::Temporaries;

// Saves through symbolic links with platform::WriteWholeFile in Replace mode, then checks the
// error number, the bytes left behind and that no temporary file remains. One table varies the
// mode and owner of a folder and the owner of a link in it, and a single test puts such a link
// second in a chain; both need a second user and are skipped without one. The other table changes
// what the saved name leads to through a BeforeReplace hook that runs inside the save. File names
// are relative to the Scratch folder, so each test creates its Scratch before it touches any file.
enum class Who { Me, Other };

// Owners are given relative to the user running the test, since the real ids are known only at run
// time. Followed is the expected answer: true means the save reaches mine.txt, false means EACCES.
struct LinkCase {
  const char* Name;
  mode_t FolderMode;
  Who FolderOwner;
  Who LinkOwner;
  bool Followed;
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of LinkCase; a
// failing case is then printed by name.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.Name; }

class LinkInAFolder : public ::testing::TestWithParam<LinkCase> {};

// A missing or unreadable setting makes the extraction fail and counts as no protection, so the
// comparison with the kernel is left out.
bool KernelProtectsLinks() {
  std::ifstream sysctl("/proc/sys/fs/protected_symlinks");
  int value = 0;
  return sysctl >> value && value >= 1;
}

// The user's own file, and a link to it that someone may have planted.
TEST_P(LinkInAFolder, IsFollowedOnlyWhereTheKernelWouldFollowIt) {
  const LinkCase& c = GetParam();
  machine::TestUser other;
  if (!other) GTEST_SKIP() << other.WhyNot();
  const machine::Ids me{::geteuid(), ::getegid()};
  const auto owner = [&](Who who) { return who == Who::Me ? me : other.Id(); };
  Scratch scratch;
  WriteAll("mine.txt", "my old text");
  fs::create_directory("shared");
  ASSERT_EQ(::chown("shared", owner(c.FolderOwner).Uid, owner(c.FolderOwner).Gid), 0);
  // Set explicitly because the umask would cut the mode that create_directory gives.
  ASSERT_EQ(::chmod("shared", c.FolderMode), 0);
  fs::create_symlink("../mine.txt", "shared/link");
  // lchown changes the link itself; chown would follow it and give mine.txt away instead.
  ASSERT_EQ(::lchown("shared/link", owner(c.LinkOwner).Uid, owner(c.LinkOwner).Gid), 0);

  platform::WriteOutcome outcome = platform::WriteWholeFile("shared/link", "new text", platform::WriteMode::Replace);
  if (c.Followed) {
    EXPECT_EQ(outcome.Errno, 0);
    EXPECT_EQ(ReadAll("mine.txt"), "new text");
  } else {
    EXPECT_EQ(outcome.Errno, EACCES);
    EXPECT_EQ(outcome.Reason(), "Permission denied");
    EXPECT_EQ(ReadAll("mine.txt"), "my old text");
  }
  // Even a followed save replaces the file at the end of the link, never the link.
  EXPECT_TRUE(fs::is_symlink("shared/link"));
  EXPECT_EQ(scratch.Names(), (std::vector<std::string>{"mine.txt", "shared"}));
  EXPECT_TRUE(Temporaries(scratch.Path()).empty());
  // With the setting at 0 the kernel follows every link, and the refused case would differ from it
  // for no fault of the save.
  if (KernelProtectsLinks()) {
    // The same answer as the kernel's own open.
    const int fd = ::open("shared/link", O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(fd >= 0, c.Followed);
    if (fd >= 0) ::close(fd);
  }
}

// A link is refused only when three things meet: the folder is sticky, anyone may write to it, and
// the link belongs neither to the follower nor to the folder's owner. The first case has all
// three; each of the others drops one. Mode 0777 lacks the sticky bit, for example, and 01755
// lacks write permission for others.
INSTANTIATE_TEST_SUITE_P(
    Table, LinkInAFolder,
    ::testing::Values(
        LinkCase{"AnothersInAStickyFolderAnyoneMayWrite", 01777, Who::Me, Who::Other, false},
        LinkCase{"MyOwnInAStickyFolderAnyoneMayWrite", 01777, Who::Other, Who::Me, true},
        LinkCase{"TheFolderOwnersInAStickyFolderAnyoneMayWrite", 01777, Who::Other, Who::Other, true},
        LinkCase{"AnothersInAFolderAnyoneMayWriteButNotSticky", 0777, Who::Me, Who::Other, true},
        LinkCase{"AnothersInAStickyFolderOnlyItsOwnerMayWrite", 01755, Who::Me, Who::Other, true}),
    [](const auto& param) { return std::string(param.param.Name); });

// Every link of a chain is judged, not just the first.
TEST(Links, AChainIsRefusedWhereAnyOfItsLinksWouldBe) {
  machine::TestUser other;
  if (!other) GTEST_SKIP() << other.WhyNot();
  Scratch scratch;
  WriteAll("mine.txt", "my old text");
  fs::create_directory("shared");
  ASSERT_EQ(::chmod("shared", 01777), 0);
  fs::create_symlink("../mine.txt", "shared/link");
  ASSERT_EQ(::lchown("shared/link", other.Id().Uid, other.Id().Gid), 0);
  // The first link is the test's own in its own folder and passes; the refusal can only come from
  // the second, another user's link in a 01777 folder.
  fs::create_symlink("shared/link", "my.lnk");
  EXPECT_EQ(Save("my.lnk", "new text"), EACCES);
  EXPECT_EQ(ReadAll("mine.txt"), "my old text");
}

// Prepare runs before the save, Swap during it and Check after it, all in the same Scratch folder.
struct SwapCase {
  const char* Name;
  std::function<void()> Prepare;
  std::string Saved;
  std::function<void()> Swap;  // what someone else does while the new file is written
  std::function<void()> Check;
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.Name; }

class TargetSwapped : public ::testing::TestWithParam<SwapCase> {};

// Whatever the name leads to is checked again just before the rename; a
// target that changed meanwhile is left as the other party made it.
TEST_P(TargetSwapped, BetweenWriteAndRenameIsRefused) {
  const SwapCase& c = GetParam();
  Scratch scratch;
  c.Prepare();
  int swaps = 0;
  BeforeReplace hook([&] {
    ++swaps;
    c.Swap();
  });
  platform::WriteOutcome outcome = platform::WriteWholeFile(c.Saved, "new text", platform::WriteMode::Replace);
  // Shows that the swap really happened, and that the save did not start over after finding it.
  EXPECT_EQ(swaps, 1);
  EXPECT_EQ(outcome.Errno, ESTALE);
  c.Check();
  EXPECT_TRUE(Temporaries(scratch.Path()).empty());
}

// Puts a new link or file under a name in one step, as an attacker would.
void PutLink(const std::string& target, const std::string& name) {
  // create_symlink fails on a name already taken, so the link is made beside it and renamed over
  // it; the name is never missing in between.
  fs::create_symlink(target, name + ".new");
  fs::rename(name + ".new", name);
}
void PutFile(const std::string& bytes, const std::string& name) {
  WriteAll(name + ".new", bytes);
  fs::rename(name + ".new", name);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TargetSwapped,
    ::testing::Values(
        SwapCase{"LinkPointedElsewhere",
                 [] {
                   WriteAll("a.txt", "a");
                   WriteAll("b.txt", "b");
                   fs::create_symlink("a.txt", "seq.lnk");
                 },
                 "seq.lnk", [] { PutLink("b.txt", "seq.lnk"); },
                 [] {
                   EXPECT_EQ(ReadAll("a.txt"), "a");
                   EXPECT_EQ(ReadAll("b.txt"), "b");
                   EXPECT_EQ(fs::read_symlink("seq.lnk"), "b.txt");
                 }},
        SwapCase{"FileReplacedByALink",
                 [] {
                   WriteAll("seq.txt", "old");
                   WriteAll("victim.txt", "victim");
                 },
                 "seq.txt", [] { PutLink("victim.txt", "seq.txt"); },
                 [] {
                   EXPECT_EQ(ReadAll("victim.txt"), "victim");
                   EXPECT_TRUE(fs::is_symlink("seq.txt"));
                 }},
        SwapCase{"LinkPointedAtAnotherMissingName", [] { fs::create_symlink("a.txt", "seq.lnk"); }, "seq.lnk",
                 [] { PutLink("b.txt", "seq.lnk"); },
                 [] {
                   // The link dangled from the start, so a save that went ahead would have created
                   // one of these two files.
                   EXPECT_FALSE(fs::exists("a.txt"));
                   EXPECT_FALSE(fs::exists("b.txt"));
                   EXPECT_EQ(fs::read_symlink("seq.lnk"), "b.txt");
                 }},
        SwapCase{"FileReplacedByAnother", [] { WriteAll("seq.txt", "old"); }, "seq.txt",
                 [] { PutFile("theirs", "seq.txt"); }, [] { EXPECT_EQ(ReadAll("seq.txt"), "theirs"); }},
        SwapCase{"NewNameTakenMeanwhile", [] {}, "seq.txt", [] { PutFile("theirs", "seq.txt"); },
                 [] { EXPECT_EQ(ReadAll("seq.txt"), "theirs"); }},
        SwapCase{"FolderOfTheLinkReplaced",
                 [] {
                   fs::create_directories("data");
                   fs::create_directories("other");
                   WriteAll("data/seq.txt", "old");
                   WriteAll("other/seq.txt", "other");
                   fs::create_symlink("data/seq.txt", "seq.lnk");
                 },
                 "seq.lnk",
                 [] {
                   // The text of seq.lnk stays data/seq.txt throughout; only the folder named in
                   // it changes, so the same path now ends at other/seq.txt.
                   fs::rename("data", "data.gone");
                   fs::create_directory_symlink("other", "data");
                 },
                 [] {
                   EXPECT_EQ(ReadAll("data.gone/seq.txt"), "old");
                   EXPECT_EQ(ReadAll("other/seq.txt"), "other");
                 }}),
    [](const auto& param) { return std::string(param.param.Name); });

}  // namespace
