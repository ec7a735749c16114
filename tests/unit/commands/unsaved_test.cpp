// The unsaved sequence kept at the end: written after Esc or Alt-X and an
// empty name when bases were typed or replaced since the last save, each time
// to a new file of its own in a folder of the user's own, readable by the
// user alone; where that folder cannot take it, where the emergency save
// puts its file; where nothing can be written, the editor does not quit.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/files/open.h"
#include "commands/files/unsaved.h"
#include "editor/editor.h"
#include "harness.h"
#include "machine.h"

namespace {

namespace fs = std::filesystem;
using harness::Answers;
using harness::EnvScope;
using harness::ReadAll;
using script::Alt;
using script::KeyEnter;
using script::KeyEsc;
using script::Script;
using script::TypeText;

constexpr uid_t OtherUser = 65534;  // nobody

unsigned ModeOf(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0xFFFF;
}

uid_t OwnerOf(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_uid : static_cast<uid_t>(-1);
}

// The names a sequence kept from now on, for the next minute, would take first.
std::vector<std::string> ComingNames() {
  std::vector<std::string> names;
  const std::time_t now = std::time(nullptr);
  for (std::time_t t = now; t < now + 60; ++t) {
    std::tm local{};
    ::localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
    names.push_back(std::string("unsaved-") + stamp + ".txt");
  }
  return names;
}

// unsaved-YYYY-MM-DD-HHMMSS.txt, or with -N before .txt: every digit as 9.
bool IsKeptName(std::string name) {
  std::replace_if(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }, '9');
  const std::string_view stamp = "unsaved-9999-99-99-999999";
  if (!name.starts_with(stamp) || !name.ends_with(".txt")) return false;
  const std::string_view count = std::string_view(name).substr(stamp.size(), name.size() - stamp.size() - 4);
  return count.empty() || (count.size() > 1 && count[0] == '-' && count.find_first_not_of('9', 1) == std::string_view::npos);
}

class Unsaved : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/nucleopad-unsaved-XXXXXX";
    root_ = ::mkdtemp(pattern);
    old_ = fs::current_path();
    fs::current_path(root_);
    fs::create_directory(root_ / "home");
    home_.emplace("HOME", (root_ / "home").string());
    state_.emplace("XDG_STATE_HOME", (root_ / "state").string());
  }
  void TearDown() override {
    state_.reset();
    home_.reset();
    fs::current_path(old_);
    while (!disks_.empty()) disks_.pop_back();
    fs::remove_all(root_);
  }
  // Esc or Alt-X, then an empty name, after the keys given: the editor ends
  // and what it kept is handed over.
  std::optional<files::KeptSequence> QuitAfter(std::vector<pc::PcKey> keys) {
    harness::Run run;
    harness::RunEditor(run, Script({Answers({"Q", "", "", ""}), keys, {KeyEsc, KeyEnter}}));
    EXPECT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0);
    return files::TakeKept();
  }
  fs::path Folder() const { return root_ / "state" / "nucleopad"; }
  // The files kept in the state folder, by name.
  std::vector<fs::path> KeptFiles() const {
    std::vector<fs::path> kept;
    if (fs::is_directory(Folder()))
      for (const auto& entry : fs::directory_iterator(Folder()))
        if (IsKeptName(entry.path().filename().string())) kept.push_back(entry.path());
    std::sort(kept.begin(), kept.end());
    return kept;
  }

 public:
  // A small tmpfs, unmounted after the test; none where it cannot be mounted.
  machine::SmallDisk* Mount(const fs::path& at) {
    disks_.push_back(std::make_unique<machine::SmallDisk>(at));
    return disks_.back()->Mounted() ? disks_.back().get() : nullptr;
  }

 protected:
  fs::path root_, old_;
  std::vector<std::unique_ptr<machine::SmallDisk>> disks_;
  std::optional<EnvScope> home_, state_;
};

// A state folder whose path holds a tab and a line break: the kept file
// opens back to the bases, and the line that says how to open it holds no
// control character and is a command a shell takes.
TEST_F(Unsaved, AFolderWithControlCharactersInItsPathOpensBack) {
  state_.emplace("XDG_STATE_HOME", (root_ / "st\tate\nx").string());
  std::optional<files::KeptSequence> kept = QuitAfter(TypeText("ACGTAC"));
  ASSERT_TRUE(kept);
  ASSERT_TRUE(kept->Path.starts_with((root_ / "st\tate\nx" / "nucleopad").string())) << kept->Path;
  const files::Loaded loaded = files::LoadSequence(kept->Path);
  EXPECT_EQ(loaded.Error, "");
  EXPECT_EQ(loaded.Cells, "ACGTAC");
  EXPECT_EQ(loaded.Form.Kind, files::Form::SelfForm);
  const std::string report = files::KeptReport(*kept);
  EXPECT_TRUE(std::none_of(report.begin(), report.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }))
      << report;
  const std::string hint = "; open it with: nucleopad ";
  ASSERT_NE(report.find(hint), std::string::npos) << report;
  std::ofstream("hint.sh") << "printf %s " << report.substr(report.find(hint) + hint.size()) << " >hint.out\n";
  ASSERT_EQ(std::system("bash hint.sh"), 0);
  EXPECT_EQ(ReadAll("hint.out"), kept->Path);
}

TEST_F(Unsaved, EscThenAnEmptyNameKeepsTheBasesInSelfForm) {
  std::optional<files::KeptSequence> kept = QuitAfter(TypeText("ACGTAC"));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->FolderError, "");
  ASSERT_EQ(KeptFiles().size(), 1u);
  const fs::path file = KeptFiles()[0];
  EXPECT_EQ(fs::path(kept->Path), file);
  EXPECT_EQ(ReadAll(file), ">" + file.string() + "\r\n    1 ACGT\r\n    5 AC ");
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_EQ(ModeOf(Folder()), 0700u);
  EXPECT_EQ(files::KeptReport(*kept), "nucleopad: the unsaved sequence is kept in " + file.string() +
                                          "; open it with: nucleopad " + file.string());
  EXPECT_EQ(files::LoadSequence(kept->Path).Cells, "ACGTAC");
  EXPECT_FALSE(files::KeepUnsaved());  // kept once
  EXPECT_FALSE(files::TakeKept());
}

TEST_F(Unsaved, AReplacedBaseIsUnsavedToo) {
  ASSERT_TRUE(QuitAfter(Script({{Alt('r')}, Answers({"1", "G", "q"})})));
  // FullRead does not move the end: cell 1 is the only cell written.
  ASSERT_EQ(KeptFiles().size(), 1u);
  EXPECT_EQ(ReadAll(KeptFiles()[0]), ">" + KeptFiles()[0].string() + "\r\n    1 G");
}

TEST_F(Unsaved, NothingWhenNothingIsUnsaved) {
  EXPECT_FALSE(QuitAfter({}));
  EXPECT_FALSE(QuitAfter(Script({TypeText("ACG"), {Alt('s')}, Answers({"saved.seq", ""})})));
  EXPECT_FALSE(fs::exists(root_ / "state"));
}

TEST_F(Unsaved, BasesTypedAfterTheLastSave) {
  ASSERT_TRUE(QuitAfter(Script({TypeText("ACG"), {Alt('s')}, Answers({"saved.seq", ""}), TypeText("T")})));
  ASSERT_EQ(KeptFiles().size(), 1u);
  EXPECT_EQ(files::LoadSequence(KeptFiles()[0].string()).Cells, "ACGT");
}

// Every quit without saving keeps its bases in a file of its own, however
// quickly they follow one another; none replaces one kept before.
TEST_F(Unsaved, EachQuitKeepsAFileOfItsOwn) {
  const std::vector<std::string> sequences = {"GATTACA", "T", "CCGG"};
  std::vector<std::string> paths;
  for (const std::string& bases : sequences) {
    std::optional<files::KeptSequence> kept = QuitAfter(TypeText(bases));
    ASSERT_TRUE(kept);
    paths.push_back(kept->Path);
  }
  ASSERT_EQ(KeptFiles().size(), sequences.size());
  for (std::size_t i = 0; i < sequences.size(); ++i) {
    EXPECT_EQ(files::LoadSequence(paths[i]).Cells, sequences[i]) << paths[i];
    EXPECT_EQ(ModeOf(paths[i]), 0600u);
  }
  EXPECT_TRUE(fs::is_empty(root_ / "home"));  // no temporary file, nothing elsewhere
}

TEST_F(Unsaved, TheHomeFolderWithoutXdgStateHome) {
  for (std::optional<std::string> state : {std::optional<std::string>(), std::optional<std::string>("relative/state")}) {
    EnvScope scope("XDG_STATE_HOME", state);
    std::optional<files::KeptSequence> kept = QuitAfter(TypeText("GATTACA"));
    ASSERT_TRUE(kept);
    const fs::path folder = root_ / "home" / ".local" / "state" / "nucleopad";
    EXPECT_EQ(fs::path(kept->Path).parent_path(), folder);
    EXPECT_TRUE(IsKeptName(fs::path(kept->Path).filename().string())) << kept->Path;
    EXPECT_EQ(files::LoadSequence(kept->Path).Cells, "GATTACA");
    for (const fs::path& f : {root_ / "home" / ".local", root_ / "home" / ".local" / "state", folder})
      EXPECT_EQ(ModeOf(f), 0700u) << f;
    fs::remove_all(root_ / "home" / ".local");
  }
  EXPECT_FALSE(fs::exists(root_ / "relative"));
}

TEST_F(Unsaved, ThePathIsQuotedForTheShellWhereItMustBe) {
  EnvScope state("XDG_STATE_HOME", (root_ / "it's here").string());
  std::optional<files::KeptSequence> kept = QuitAfter(TypeText("AC"));
  ASSERT_TRUE(kept);
  const std::string title = fs::path(kept->Path).filename().string();
  const std::string path = (root_ / "it's here" / "nucleopad" / title).string();
  const std::string quoted = "'" + root_.string() + "/it'\\''s here/nucleopad/" + title + "'";
  EXPECT_EQ(files::KeptReport(*kept),
            "nucleopad: the unsaved sequence is kept in " + path + "; open it with: nucleopad " + quoted);
}

// ---- Where the state folder cannot be trusted or cannot take the bases ----

// What a case finds in place before the quit, made by the user or by another.
struct HostileCase {
  const char* Name;
  bool NeedsRoot;  // to act as another user, or to mount a file system
  // Prepares the state folder; false where the machine refuses (a mount).
  std::function<bool(Unsaved&, const fs::path& root, const fs::path& folder)> Prepare;
  const char* FolderError;  // empty: kept in the state folder; else why not, and kept in the current folder
};
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.Name; }

class HostileState : public Unsaved, public ::testing::WithParamInterface<HostileCase> {};

// Links to the victim's file, or files of another user, at the names the
// kept sequence would take.
void PlantLinks(const fs::path& folder, const fs::path& victim, bool asOther) {
  for (const std::string& name : ComingNames()) {
    fs::create_symlink(victim, folder / name);
    if (asOther) ::lchown((folder / name).c_str(), OtherUser, OtherUser);
  }
}
void PlantFiles(const fs::path& folder) {
  for (const std::string& name : ComingNames()) {
    std::ofstream(folder / name) << "";
    ::chmod((folder / name).c_str(), 0666);
    ::chown((folder / name).c_str(), OtherUser, OtherUser);
  }
}

TEST_P(HostileState, KeepsTheBasesAndTouchesNothingElse) {
  const HostileCase& c = GetParam();
  if (c.NeedsRoot && ::geteuid() != 0) GTEST_SKIP() << "acting as another user or mounting a tmpfs needs root";
  const fs::path victim = root_ / "home" / ".bashrc";
  std::ofstream(victim) << "the user's own file";
  ::chmod(victim.c_str(), 0644);
  if (!c.Prepare(*this, root_, Folder())) GTEST_SKIP() << "this sandbox refuses to mount a tmpfs";
  const unsigned homeMode = ModeOf(root_ / "home");
  std::vector<fs::path> before;  // what was planted in the folder
  if (fs::is_directory(fs::symlink_status(Folder())))
    for (const auto& entry : fs::directory_iterator(Folder())) before.push_back(entry.path());

  std::optional<files::KeptSequence> kept = QuitAfter(TypeText("GATTACA"));
  ASSERT_TRUE(kept);
  EXPECT_FALSE(core::Unsaved);
  EXPECT_EQ(ReadAll(victim), "the user's own file");
  EXPECT_EQ(ModeOf(victim), 0644u);
  EXPECT_EQ(files::LoadSequence(kept->Path).Cells, "GATTACA");
  EXPECT_EQ(ModeOf(kept->Path), 0600u);
  EXPECT_EQ(OwnerOf(kept->Path), ::geteuid());
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(kept->Path)));
  const std::string keptLine = "nucleopad: the unsaved sequence is kept in " + kept->Path + "; open it with: nucleopad " + kept->Path;
  EXPECT_EQ(ModeOf(root_ / "home"), homeMode);
  if (std::string(c.FolderError).empty()) {
    EXPECT_EQ(kept->FolderError, "");
    EXPECT_EQ(fs::path(kept->Path).parent_path(), Folder());
    struct stat folder {};
    ASSERT_EQ(::stat(Folder().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 07777, 0700u);
    EXPECT_EQ(files::KeptReport(*kept), keptLine);
  } else {
    EXPECT_EQ(kept->FolderError, c.FolderError);
    EXPECT_EQ(kept->Path, "nucleopad.save");  // as the emergency save writes it
    EXPECT_EQ(files::KeptReport(*kept), "nucleopad: the unsaved sequence could not be kept in " + Folder().string() +
                                            ": " + c.FolderError + "\n" + keptLine);
  }
  // What was there before is there still, as it was; nothing else is left.
  for (const fs::path& p : before) {
    EXPECT_TRUE(fs::exists(fs::symlink_status(p))) << p;
    if (fs::is_symlink(fs::symlink_status(p))) {
      EXPECT_EQ(fs::read_symlink(p), victim);
    } else if (p.filename() != "filler") {
      EXPECT_EQ(ReadAll(p), "") << p;
      EXPECT_EQ(OwnerOf(p), OtherUser) << p;
      EXPECT_EQ(ModeOf(p), 0666u) << p;
    }
  }
  if (fs::is_directory(fs::symlink_status(Folder()))) {
    for (const auto& entry : fs::directory_iterator(Folder())) {
      EXPECT_TRUE(std::find(before.begin(), before.end(), entry.path()) != before.end() ||
                  entry.path() == fs::path(kept->Path))
          << entry.path();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileState,
    ::testing::Values(
        // The user's own links at the names: never followed.
        HostileCase{"OwnLinksAtTheNames", false,
                    [](Unsaved&, const fs::path& root, const fs::path& folder) {
                      fs::create_directories(folder);
                      PlantLinks(folder, root / "home" / ".bashrc", false);
                      return true;
                    },
                    ""},
        // The user's own folder that others may read is narrowed first.
        HostileCase{"OwnOpenFolderIsNarrowed", false,
                    [](Unsaved&, const fs::path&, const fs::path& folder) {
                      fs::create_directories(folder);
                      ::chmod(folder.c_str(), 0755);
                      return true;
                    },
                    ""},
        // Another user's files, open to all, planted in the user's own folder
        // while it was open: never written.
        HostileCase{"ForeignFilesInOwnOpenFolder", true,
                    [](Unsaved&, const fs::path&, const fs::path& folder) {
                      fs::create_directories(folder);
                      ::chmod(folder.c_str(), 0777);
                      PlantFiles(folder);
                      return true;
                    },
                    ""},
        // Another user made the folder first, open to all, with links to the
        // user's files in it: the folder is not used.
        HostileCase{"ForeignOpenFolderWithLinks", true,
                    [](Unsaved&, const fs::path& root, const fs::path& folder) {
                      fs::create_directories(folder);
                      ::chmod(folder.c_str(), 0777);
                      PlantLinks(folder, root / "home" / ".bashrc", true);
                      ::chown(folder.c_str(), OtherUser, OtherUser);
                      return true;
                    },
                    "the folder is another user's"},
        HostileCase{"ForeignOpenFolderWithFiles", true,
                    [](Unsaved&, const fs::path&, const fs::path& folder) {
                      fs::create_directories(folder);
                      ::chmod(folder.c_str(), 0777);
                      PlantFiles(folder);
                      ::chown(folder.c_str(), OtherUser, OtherUser);
                      return true;
                    },
                    "the folder is another user's"},
        // The user's own link to a folder of the user's own is the user's choice.
        HostileCase{"OwnLinkToOwnFolder", false,
                    [](Unsaved&, const fs::path& root, const fs::path& folder) {
                      fs::create_directories(folder.parent_path());
                      fs::create_directory(root / "elsewhere");
                      ::chmod((root / "elsewhere").c_str(), 0700);
                      fs::create_directory_symlink(root / "elsewhere", folder);
                      return true;
                    },
                    ""},
        // Another user's link to a folder of the user's (the home folder): not
        // followed, and the folder keeps its mode.
        HostileCase{"ForeignLinkToOwnFolder", true,
                    [](Unsaved&, const fs::path& root, const fs::path& folder) {
                      fs::create_directories(folder.parent_path());
                      ::chmod((root / "home").c_str(), 0755);
                      fs::create_directory_symlink(root / "home", folder);
                      ::lchown(folder.c_str(), OtherUser, OtherUser);
                      return true;
                    },
                    "the folder is another user's"},
        HostileCase{"ReadOnlyStateFolder", true,
                    [](Unsaved& test, const fs::path& root, const fs::path& folder) {
                      machine::SmallDisk* disk = test.Mount(root / "state");
                      if (!disk) return false;
                      fs::create_directories(folder);
                      ::chmod(folder.c_str(), 0700);
                      return disk->MakeReadOnly();
                    },
                    "Read-only file system"},
        HostileCase{"FullStateFolder", true,
                    [](Unsaved& test, const fs::path& root, const fs::path& folder) {
                      if (!test.Mount(root / "state")) return false;
                      fs::create_directories(folder);
                      ::chmod(folder.c_str(), 0700);
                      std::ofstream filler(folder / "filler", std::ios::binary);
                      const std::string block(4096, 'x');
                      for (int i = 0; i < 64 && filler.write(block.data(), block.size()); ++i) filler.flush();
                      return true;
                    },
                    "No space left on device"}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST_F(Unsaved, AFolderThatCannotBeMadeFallsBackToTheCurrentFolder) {
  std::ofstream(root_ / "state") << "a file where the folder should be";
  std::optional<files::KeptSequence> kept = QuitAfter(TypeText("AC"));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->FolderError, "Not a directory");
  EXPECT_EQ(files::KeptReport(*kept),
            "nucleopad: the unsaved sequence could not be kept in " + Folder().string() +
                ": Not a directory\nnucleopad: the unsaved sequence is kept in nucleopad.save; open it with: "
                "nucleopad nucleopad.save");
  EXPECT_EQ(files::LoadSequence("nucleopad.save").Cells, "AC");
  EXPECT_FALSE(core::Unsaved);
}

TEST_F(Unsaved, NoFolderKnownFallsBackToTheCurrentFolder) {
  EnvScope noState("XDG_STATE_HOME", std::nullopt);
  EnvScope noHome("HOME", std::nullopt);
  std::ofstream("nucleopad.save") << "an earlier one";
  std::optional<files::KeptSequence> kept = QuitAfter(TypeText("AC"));
  ASSERT_TRUE(kept);
  EXPECT_EQ(files::KeptReport(*kept),
            "nucleopad: no folder for the unsaved sequence: neither XDG_STATE_HOME nor HOME is set\n"
            "nucleopad: the unsaved sequence is kept in nucleopad.save.1; open it with: nucleopad nucleopad.save.1");
  EXPECT_EQ(ReadAll("nucleopad.save"), "an earlier one");
  EXPECT_EQ(files::LoadSequence("nucleopad.save.1").Cells, "AC");
}

// Nowhere to write (the state folder, the current folder and the home folder
// all on read-only disks): the editor says so as a failed save does and goes
// on, so the bases can still be saved under a name. Told once, a user who
// quits again with the same bases leaves without them; new bases are told
// again.
TEST_F(Unsaved, NowhereToWriteDoesNotQuitAtOnce) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  machine::SmallDisk* state = Mount(root_ / "state");
  machine::SmallDisk* work = Mount(root_ / "work");
  if (!state || !work) GTEST_SKIP() << "this sandbox refuses to mount a tmpfs";
  ASSERT_TRUE(state->MakeReadOnly() && work->MakeReadOnly());
  EnvScope home("HOME", (root_ / "work").string());
  fs::current_path(root_ / "work");
  const auto start = Script({Answers({"Q", "", "", ""}), TypeText("GATTACA"), {KeyEsc, KeyEnter}});
  const pc::PcKey key = script::Ch(' ');
  auto baseWindow = [](const harness::Run& run) {
    std::string rows;
    for (int r = 9; r <= 17; ++r) {
      std::string row = harness::RowText(run.Backend.Last.Screen, r, 55, 24);
      rows += row.erase(row.find_last_not_of(' ') + 1) + "|";
    }
    return rows;
  };

  // Waiting for a key under the message.
  for (const auto& keys : {start, Script({start, {key}, TypeText("C"), {KeyEsc, KeyEnter}})}) {
    harness::Run run;
    harness::RunEditor(run, keys);
    ASSERT_FALSE(run.Finished);
    EXPECT_NE(baseWindow(run).find("Save Failed ...|Read-only file system"), std::string::npos)
        << harness::DumpScreen(run.Backend.Last.Screen);
    EXPECT_FALSE(core::QuitFlag);
    EXPECT_TRUE(core::Unsaved);
    EXPECT_FALSE(files::TakeKept());
  }

  // A key, and the editor goes on: a save under a name that can be written ends it.
  const fs::path named = root_ / "named.seq";
  harness::Run saved;
  harness::RunEditor(saved, Script({start, {key, KeyEsc}, TypeText(named.string()), {KeyEnter, key}}));
  EXPECT_TRUE(saved.Finished);
  EXPECT_EQ(files::LoadSequence(named.string()).Cells, "GATTACA");
  EXPECT_FALSE(files::TakeKept());

  // Quitting again without a name leaves, and says the bases are lost.
  harness::Run left;
  harness::RunEditor(left, Script({start, {key, KeyEsc, KeyEnter}}));
  EXPECT_TRUE(left.Finished);
  EXPECT_EQ(left.ExitCode, 0);
  std::optional<files::KeptSequence> kept = files::TakeKept();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->Path, "");
  EXPECT_EQ(files::KeptReport(*kept), "nucleopad: the unsaved sequence could not be kept in " + Folder().string() +
                                          ": Read-only file system\n"
                                          "nucleopad: nor anywhere else: the unsaved sequence is lost");
  fs::current_path(root_);
}

}  // namespace
