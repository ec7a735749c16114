// A saved file stays the same file: its hard links, set-id bits, owner,
// attributes and ACL are kept (written in place where a new file could not
// have them), and an in-place write that fails puts the old bytes back.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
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
using writing::AsUser;
using writing::Big;
using writing::EditorSignals;
using writing::Inode;
using writing::Save;
using writing::StatOf;
using writing::Temporaries;

TEST(Identity, TwoHardLinksBothShowTheNewText) {
  Scratch scratch;
  WriteAll("a.txt", "the old text, longer than the new");
  fs::create_hard_link("a.txt", "b.txt");
  const ino_t inode = Inode("a.txt");
  EXPECT_EQ(Save("a.txt", "new text"), 0);
  EXPECT_EQ(ReadAll("a.txt"), "new text");
  EXPECT_EQ(ReadAll("b.txt"), "new text");
  EXPECT_EQ(Inode("a.txt"), inode);
  EXPECT_EQ(fs::hard_link_count("b.txt"), 2u);
  EXPECT_EQ(scratch.Names(), (std::vector<std::string>{"a.txt", "b.txt"}));
}

// The set-user-id, set-group-id and sticky bits are permissions too.
TEST(Identity, TheSetIdAndStickyBitsAreKept) {
  Scratch scratch;
  WriteAll("seq.txt", "old");
  ASSERT_EQ(::chmod("seq.txt", 07754), 0);
  const ino_t inode = Inode("seq.txt");
  EXPECT_EQ(Save("seq.txt", "new text"), 0);
  EXPECT_NE(Inode("seq.txt"), inode) << "replaced, not written in place";
  EXPECT_EQ(StatOf("seq.txt").st_mode & 07777, 07754u);
}

// A file of someone else's that the user may write: the user cannot give a
// new file that owner, so it is written in place and keeps it.
TEST(Identity, TheOwnerIsKeptWhereTheUserMayNotChangeIt) {
  machine::TestUser other;
  if (!other) GTEST_SKIP() << other.WhyNot();
  Scratch scratch;
  ASSERT_EQ(::chmod(scratch.Path().c_str(), 0755), 0);
  fs::create_directory("work");
  ASSERT_EQ(::chown("work", other.Id().Uid, other.Id().Gid), 0);  // the user may make files here
  WriteAll("work/seq.txt", "root's old text");
  ASSERT_EQ(::chmod("work/seq.txt", 0666), 0);
  const struct stat before = StatOf("work/seq.txt");
  EXPECT_EQ(AsUser(other, [] { return Save("work/seq.txt", "the user's text"); }), 0);
  const struct stat after = StatOf("work/seq.txt");
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0666u);
  EXPECT_EQ(ReadAll("work/seq.txt"), "the user's text");
  EXPECT_TRUE(Temporaries(scratch.Path()).empty());
}

// The user may write the file but not the folder: no new file can be made
// beside it, so it is written in place.
TEST(Identity, AWritableFileInAFolderTheUserMayNotWriteIsSavedInPlace) {
  std::optional<machine::TestUser> other;
  if (::geteuid() == 0) {
    other.emplace();
    if (!*other) GTEST_SKIP() << other->WhyNot();
  }
  Scratch scratch;
  ASSERT_EQ(::chmod(scratch.Path().c_str(), 0755), 0);
  fs::create_directory("locked");
  WriteAll("locked/seq.txt", "the old text");
  if (other) {
    ASSERT_EQ(::chown("locked/seq.txt", other->Id().Uid, other->Id().Gid), 0);
  }
  ASSERT_EQ(::chmod("locked", 0555), 0);
  const ino_t inode = Inode("locked/seq.txt");
  const auto save = [] { return Save("locked/seq.txt", "new text"); };
  EXPECT_EQ(other ? AsUser(*other, save) : save(), 0);
  EXPECT_EQ(ReadAll("locked/seq.txt"), "new text");
  EXPECT_EQ(Inode("locked/seq.txt"), inode);
  ::chmod("locked", 0755);
  EXPECT_TRUE(Temporaries(scratch.Path()).empty());
}

// An attribute the user may not set on a new file (only an administrator
// sets the security.* ones): the file is written in place and keeps it.
TEST(Identity, AnAttributeTheUserCannotCopyKeepsTheFileInPlace) {
  machine::TestUser other;
  if (!other) GTEST_SKIP() << other.WhyNot();
  Scratch scratch;
  ASSERT_EQ(::chmod(scratch.Path().c_str(), 0755), 0);
  fs::create_directory("work");
  WriteAll("work/seq.txt", "the old text");
  ASSERT_EQ(::chown("work", other.Id().Uid, other.Id().Gid), 0);
  ASSERT_EQ(::chown("work/seq.txt", other.Id().Uid, other.Id().Gid), 0);
  if (::setxattr("work/seq.txt", "security.nucleopad-test", "kept", 4, 0) != 0)
    GTEST_SKIP() << "this file system takes no security.* attribute: " << std::strerror(errno);
  const ino_t inode = Inode("work/seq.txt");
  EXPECT_EQ(AsUser(other, [] { return Save("work/seq.txt", "new text"); }), 0);
  EXPECT_EQ(ReadAll("work/seq.txt"), "new text");
  EXPECT_EQ(Inode("work/seq.txt"), inode);
  std::array<char, 16> value{};
  EXPECT_EQ(::getxattr("work/seq.txt", "security.nucleopad-test", value.data(), value.size()), 4);
  EXPECT_EQ(std::string(value.data()), "kept");
}

// An access control list in its stored form: the owner rw, one named user r,
// the group r, the mask r, others nothing.
std::string AclBytes(uid_t named) {
  std::string acl;
  const auto u16 = [&](unsigned v) {
    acl += static_cast<char>(v & 0xFF);
    acl += static_cast<char>(v >> 8);
  };
  const auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  u32(2);  // version
  const std::uint32_t none = 0xFFFFFFFF;
  for (auto [tag, perm, id] : std::array<std::array<std::uint32_t, 3>, 5>{
           {{0x01, 6, none}, {0x02, 4, named}, {0x04, 4, none}, {0x10, 4, none}, {0x20, 0, none}}}) {
    u16(tag);
    u16(perm);
    u32(id);
  }
  return acl;
}

std::optional<std::string> Attribute(const char* path, const char* name) {
  std::array<char, 256> value{};
  const ssize_t n = ::getxattr(path, name, value.data(), value.size());
  if (n < 0) return std::nullopt;
  return std::string(value.data(), static_cast<std::size_t>(n));
}

// Replaced by a new file, a file keeps its extended attributes and its ACL.
TEST(Identity, ExtendedAttributesAndAnAclGoWithTheNewFile) {
  Scratch scratch;
  WriteAll("seq.txt", "the old text");
  if (::setxattr("seq.txt", "user.origin", "lab 4", 5, 0) != 0)
    GTEST_SKIP() << "this file system takes no user.* attribute: " << std::strerror(errno);
  const std::string acl = AclBytes(4242);
  const bool hasAcl = ::setxattr("seq.txt", "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
  EXPECT_EQ(Save("seq.txt", "new text"), 0);
  EXPECT_EQ(ReadAll("seq.txt"), "new text");
  EXPECT_EQ(Attribute("seq.txt", "user.origin"), std::optional<std::string>("lab 4"));
  if (hasAcl) {
    EXPECT_EQ(Attribute("seq.txt", "system.posix_acl_access"), std::optional<std::string>(acl));
    EXPECT_EQ(StatOf("seq.txt").st_mode & 0777, 0640u);
  }
}

struct InPlaceFailure {
  const char* Name;
  // Makes the folder for seq.txt and gives the failure's limit; empty to skip.
  std::function<std::string(Scratch&, std::unique_ptr<machine::SmallDisk>&)> Prepare;
  rlim_t SizeLimit;  // 0: none
  int Errno;
};

void PrintTo(const InPlaceFailure& c, std::ostream* os) { *os << c.Name; }

class FailingInPlaceWrite : public ::testing::TestWithParam<InPlaceFailure> {};

// Two hard links make it an in-place write; when the new bytes cannot all be
// written, the old ones are put back.
TEST_P(FailingInPlaceWrite, LeavesTheOldBytes) {
  const InPlaceFailure& c = GetParam();
  Scratch scratch;
  EditorSignals signals;
  std::unique_ptr<machine::SmallDisk> disk;
  const std::string folder = c.Prepare(scratch, disk);
  if (folder.empty()) GTEST_SKIP() << "this sandbox refuses to mount a tmpfs";
  const std::string old = Big(100) + "\r\nthe old sequence";
  WriteAll(folder + "/seq.txt", old);
  fs::create_hard_link(folder + "/seq.txt", folder + "/other.txt");
  if (disk) disk->Fill();
  int error = 0;
  {
    std::optional<machine::FileSizeLimit> limit;
    if (c.SizeLimit) limit.emplace(c.SizeLimit);
    error = Save(folder + "/seq.txt", Big(64 * 1024));
  }
  EXPECT_EQ(error, c.Errno);
  EXPECT_EQ(ReadAll(folder + "/seq.txt"), old);
  EXPECT_EQ(ReadAll(folder + "/other.txt"), old);
  EXPECT_TRUE(Temporaries(scratch.Path()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, FailingInPlaceWrite,
    ::testing::Values(InPlaceFailure{"FileSizeLimit", [](Scratch& s, auto&) { return s.Path().string(); }, 4096,
                                     EFBIG},
                      InPlaceFailure{"FullDisk",
                                     [](Scratch& s, std::unique_ptr<machine::SmallDisk>& disk) {
                                       disk = std::make_unique<machine::SmallDisk>(s.Path() / "disk");
                                       return disk->Mounted() ? (s.Path() / "disk").string() : std::string();
                                     },
                                     0, ENOSPC}),
    [](const auto& param) { return std::string(param.param.Name); });

}  // namespace
