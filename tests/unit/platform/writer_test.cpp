// The careful writer: a new file never touches what exists and gets the
// usual permissions, devices and pipes are written in place, and the
// temporary files are named so no one can foresee them and are the user's alone.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "platform/atomicfile.h"
#include "writing.h"

namespace {

namespace fs = std::filesystem;
using harness::ReadAll;
using harness::WriteAll;
using writing::Scratch;
using writing::BeforeReplace;
using writing::Save;

TEST(Writer, CreateNewNeverTouchesWhatExists) {
  Scratch scratch;
  EXPECT_TRUE(platform::WriteWholeFile("new.txt", "abc", platform::WriteMode::CreateNew).Ok());
  EXPECT_EQ(ReadAll("new.txt"), "abc");
  EXPECT_EQ(platform::WriteWholeFile("new.txt", "xyz", platform::WriteMode::CreateNew).Errno, EEXIST);
  EXPECT_EQ(ReadAll("new.txt"), "abc");
  fs::create_symlink("nowhere.txt", "dangling");
  EXPECT_EQ(platform::WriteWholeFile("dangling", "xyz", platform::WriteMode::CreateNew).Errno, EEXIST);
  EXPECT_FALSE(fs::exists("nowhere.txt"));
  EXPECT_EQ(scratch.Names(), (std::vector<std::string>{"dangling", "new.txt"}));
}

TEST(Writer, ANewFileGetsTheUsualPermissions) {
  Scratch scratch;
  mode_t old = ::umask(022);
  EXPECT_TRUE(platform::WriteWholeFile("new.txt", "abc", platform::WriteMode::Replace).Ok());
  ::umask(old);
  EXPECT_EQ(fs::status("new.txt").permissions(), static_cast<fs::perms>(0644));
}

// A device takes the bytes in place; a pipe nobody reads fails at once
// instead of hanging the editor, and stays a pipe.
TEST(Writer, DevicesAndPipesAreWrittenInPlace) {
  Scratch scratch;
  EXPECT_TRUE(platform::WriteWholeFile("/dev/null", "abc", platform::WriteMode::Replace).Ok());
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  ASSERT_EQ(::mkfifo("pipe", 0644), 0);
  EXPECT_EQ(platform::WriteWholeFile("pipe", "abc", platform::WriteMode::Replace).Errno, ENXIO);
  EXPECT_TRUE(fs::is_fifo("pipe"));
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"pipe"});
}

TEST(Writer, ReasonsAreTheSystemsOwn) {
  EXPECT_EQ(platform::WriteOutcome{ENOSPC}.Reason(), "No space left on device");
  EXPECT_TRUE(platform::WriteOutcome{}.Ok());
}

// Only a name that exists is "taken": a failure of any other kind is not
// mended by trying the next name.
TEST(Writer, CreateNewTellsATakenNameFromOtherFailures) {
  Scratch scratch;
  WriteAll("old.txt", "old");
  platform::WriteOutcome taken = platform::WriteWholeFile("old.txt", "x", platform::WriteMode::CreateNew);
  EXPECT_EQ(taken.Errno, EEXIST);
  EXPECT_TRUE(taken.NameTaken);
  platform::WriteOutcome missing = platform::WriteWholeFile("nowhere/new.txt", "x", platform::WriteMode::CreateNew);
  EXPECT_EQ(missing.Errno, ENOENT);
  EXPECT_FALSE(missing.NameTaken);
}

void PlantPredictableNames() {
  for (int n = 0; n < 100; ++n)
    WriteAll(".nucleopad-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp", "planted");
}

// Names anyone could foresee, planted by anyone who may write the folder,
// block nothing.
TEST(TemporaryFiles, PlantedNamesDoNotBlockASave) {
  Scratch scratch;
  PlantPredictableNames();
  EXPECT_EQ(Save("seq.txt", "new text"), 0);
  EXPECT_EQ(ReadAll("seq.txt"), "new text");
  EXPECT_EQ(scratch.Names().size(), 101u);
  EXPECT_EQ(ReadAll(".nucleopad-" + std::to_string(::getpid()) + "-0.tmp"), "planted");
}

// The temporary file has a name no one can foresee and is the user's alone
// while it is written; the new file gets its final mode only then.
TEST(TemporaryFiles, HaveRandomNamesAndOnlyTheUserMayReadThem) {
  Scratch scratch;
  const mode_t oldMask = ::umask(022);
  std::vector<std::string> names;
  std::vector<fs::perms> modes;
  std::vector<std::string> contents;
  {
    BeforeReplace hook([&] {
      for (const auto& e : fs::directory_iterator(scratch.Path())) {
        const std::string name = e.path().filename();
        if (!name.starts_with(".nucleopad")) continue;
        names.push_back(name);
        modes.push_back(fs::symlink_status(e.path()).permissions());
        contents.push_back(ReadAll(e.path()));
      }
    });
    EXPECT_EQ(Save("seq.txt", "first"), 0);
    EXPECT_EQ(Save("seq.txt", "second"), 0);
    EXPECT_TRUE(platform::WriteWholeFile("new.txt", "third", platform::WriteMode::CreateNew).Ok());
  }
  ::umask(oldMask);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(contents, (std::vector<std::string>{"first", "second", "third"}));
  // .nucleopad-, twelve letters or digits, .tmp
  const auto wellFormed = [](const std::string& name) {
    const std::string_view random = std::string_view(name).substr(11, 12);
    return name.size() == 27 && name.starts_with(".nucleopad-") && name.ends_with(".tmp") &&
           std::all_of(random.begin(), random.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
  };
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_TRUE(wellFormed(names[i])) << names[i];
    EXPECT_EQ(names[i].find(std::to_string(::getpid())), std::string::npos) << names[i];
    EXPECT_EQ(modes[i], static_cast<fs::perms>(0600)) << names[i];
  }
  EXPECT_NE(names[0], names[1]);
  EXPECT_EQ(fs::status("seq.txt").permissions(), static_cast<fs::perms>(0644));
  EXPECT_EQ(fs::status("new.txt").permissions(), static_cast<fs::perms>(0644));
  EXPECT_EQ(scratch.Names(), (std::vector<std::string>{"new.txt", "seq.txt"}));
}

}  // namespace
