// Saving: the two file forms byte for byte, the save command as the user
// meets it, saves that fail without losing anything, and saves attacked
// through pipes, links, shared folders and file identities.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <thread>

#include "commands/files/forms.h"
#include "commands/files/save.h"
#include "editor/editor.h"
#include "harness.h"
#include "machine.h"
#include "platform/atomicfile.h"
#include "platform/signals.h"
#include "screen/windows.h"

namespace {

namespace fs = std::filesystem;
using harness::DefaultStart;
using script::Alt;
using script::Ch;
using script::KeyEnter;
using script::KeyEsc;
using pc::PcKey;
using script::Script;
using script::TypeText;

// Bytes written as hexadecimal pairs, blanks between them ignored.
std::string Hex(std::string_view pairs) {
  std::string out;
  std::istringstream in{std::string(pairs)};
  std::string pair;
  while (in >> pair) out += static_cast<char>(std::stoi(pair, nullptr, 16));
  return out;
}

const std::string WorkedPure = Hex("41 43 47 54 0D 0A 41 43 20");
const std::string WorkedSelf = Hex(
    "3E 73 65 71 2E 74 78 74 0D 0A 20 20 20 20 31 20 41 43 47 54 0D 0A 20 20 20 20 35 20 41 43 20");

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

files::SeqCells CellsOf(const std::string& typed) {
  files::SeqCells cells;
  cells.fill(' ');
  for (std::size_t i = 0; i < typed.size(); ++i) cells[i] = static_cast<std::uint8_t>(typed[i]);
  return cells;
}

// A folder of the test's own, made the current folder while it lives.
struct Scratch : harness::Scratch {
  Scratch() : harness::Scratch("save") {}
};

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

// The bases of the worked example, with LineWidth 4.
std::vector<PcKey> WorkedStart() { return Script({harness::Answers({"Q", "4", "", ""}), TypeText("ACGTAC")}); }

// A save under a name, with the key that answers "Press Key ...".
std::vector<PcKey> SaveAs(const std::string& name, PcKey answer = Ch(' ')) {
  return Script({{Alt('s')}, TypeText(name), {KeyEnter, answer}});
}
std::vector<PcKey> SaveQuit(const std::string& name, PcKey answer = Ch(' ')) {
  return Script({{KeyEsc}, TypeText(name), {KeyEnter, answer}});
}
std::vector<PcKey> ChooseForm(const std::string& answer) {
  return Script({{Alt('f')}, TypeText(answer), {KeyEnter}});
}

// Rows 1 to 9 of the Base window's interior.
std::vector<std::string> BaseRows(const pc::Cells& cells) {
  std::vector<std::string> rows;
  for (int r = 9; r <= 17; ++r) rows.push_back(harness::RowText(cells, r, 55, 24));
  return rows;
}
std::string Padded(std::string text) { return text + std::string(24 - text.size(), ' '); }

// ---- The file forms ----------------------------------------------------

struct FormCase {
  const char* Name;
  std::string Typed;
  std::int32_t EndPos;
  std::int16_t Width;
  std::string FileName;
  std::string Pure;
  std::string Self;
};

void PrintTo(const FormCase& c, std::ostream* os) { *os << c.Name; }

class Forms : public ::testing::TestWithParam<FormCase> {};

TEST_P(Forms, AreExactToTheByte) {
  const FormCase& c = GetParam();
  files::SeqCells cells = CellsOf(c.Typed);
  EXPECT_EQ(files::PureForm(cells, c.EndPos, c.Width), c.Pure);
  EXPECT_EQ(files::SelfForm(cells, c.EndPos, c.Width, c.FileName), c.Self);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Forms,
    ::testing::Values(
        FormCase{"WorkedExample", "ACGTAC", 7, 4, "seq.txt", WorkedPure, WorkedSelf},
        FormCase{"NothingTyped", "", 1, 4, "a", " ", ">a\r\n    1  "},
        FormCase{"NothingTypedWidth1", "", 1, 1, "a", " \r\n", ">a\r\n    1  \r\n    2 "},
        FormCase{"FillsItsLastLine", "ACG", 4, 4, "n", "ACG \r\n", ">n\r\n    1 ACG \r\n    5 "},
        FormCase{"Width1", "AC", 3, 1, "x", "A\r\nC\r\n \r\n",
                 ">x\r\n    1 A\r\n    2 C\r\n    3  \r\n    4 "},
        FormCase{"NameWithBlanksAndFolder", "T", 2, 60, "my dir/a b.seq", "T ", ">my dir/a b.seq\r\n    1 T "},
        FormCase{"ThreeDigitLabels", std::string(242, 'G'), 243, 120, "g",
                 std::string(120, 'G') + "\r\n" + std::string(120, 'G') + "\r\n" + "GG ",
                 ">g\r\n    1 " + std::string(120, 'G') + "\r\n  121 " + std::string(120, 'G') + "\r\n  241 GG "},
        FormCase{"OnlyCellsUpToEndPos", "ACGTACGT", 3, 4, "e", "ACG", ">e\r\n    1 ACG"}),
    [](const auto& param) { return std::string(param.param.Name); });

TEST(Forms, LabelsAreSixWide) {
  EXPECT_EQ(files::LineLabel(1), "    1 ");
  EXPECT_EQ(files::LineLabel(5), "    5 ");
  EXPECT_EQ(files::LineLabel(121), "  121 ");
  EXPECT_EQ(files::LineLabel(9961), " 9961 ");
  EXPECT_EQ(files::LineLabel(10001), "10001 ");
}

// Every cell typed: EndPos lies one past the buffer and is written as a blank.
TEST(Forms, APositionPastTheBufferIsABlank) {
  files::SeqCells cells;
  cells.fill('C');
  std::string pure = files::PureForm(cells, core::SeqCapacity + 1, 60);
  EXPECT_EQ(pure.size(), 10001u + 2 * 166);
  std::string lastLine = "\r\n" + std::string(40, 'C') + " ";  // 10001 mod 60 cells
  EXPECT_EQ(pure.substr(pure.size() - lastLine.size()), lastLine);
  std::string self = files::SelfForm(cells, core::SeqCapacity + 1, 1, "f");
  std::string tail = "\r\n 9999 C\r\n10000 C\r\n10001  \r\n10002 ";
  EXPECT_EQ(self.substr(self.size() - tail.size()), tail);
}

// ---- The save command ----------------------------------------------------

TEST(SaveCommand, WritesTheWorkedExampleInEitherFormAndReplacesTheLongerFile) {
  Scratch scratch;
  harness::Run run;
  harness::RunEditor(run, Script({WorkedStart(), SaveAs("seq.txt")}));
  EXPECT_EQ(ReadAll("seq.txt"), WorkedSelf);
  EXPECT_EQ(files::FileName, "seq.txt");
  harness::RunEditor(run, Script({WorkedStart(), ChooseForm("2"), SaveAs("seq.txt")}));
  EXPECT_EQ(ReadAll("seq.txt"), WorkedPure);  // 9 bytes where there were 31
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"seq.txt"});
  EXPECT_EQ(screen::WindowCount, 5);
  EXPECT_FALSE(core::QuitFlag);
  EXPECT_EQ(harness::Ticks(run.Backend), 0);
}

TEST(SaveCommand, SaysDoneAndWaitsForAKey) {
  Scratch scratch;
  harness::Run run;
  harness::RunEditor(run, Script({WorkedStart(), {Alt('s')}, TypeText("seq.txt"), {KeyEnter}}));
  EXPECT_TRUE(harness::MatchesFixture(run.Backend.Last.Screen, "save_done"));
  EXPECT_EQ(ReadAll("seq.txt"), WorkedSelf);  // written before the key is asked for
}

TEST(SaveCommand, AnEmptyNameWritesNothingAndAsksForNoKey) {
  Scratch scratch;
  harness::Run run;
  harness::RunEditor(run, Script({WorkedStart(), {Alt('s'), KeyEnter}, TypeText("G")}));
  EXPECT_TRUE(scratch.Names().empty());
  EXPECT_EQ(core::SeqBuffer[6], 'G');  // the key after Enter was a base again
  EXPECT_EQ(core::EndPos, 8);
}

struct QuitKey {
  const char* Name;
  PcKey Key;
};
void PrintTo(const QuitKey& k, std::ostream* os) { *os << k.Name; }

class SaveAndQuit : public ::testing::TestWithParam<QuitKey> {};

TEST_P(SaveAndQuit, WithAnEmptyNameEndsWithoutAFile) {
  Scratch scratch;
  harness::Run run;
  harness::RunEditor(run, Script({WorkedStart(), {GetParam().Key, KeyEnter}}));
  EXPECT_TRUE(run.Finished);
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_TRUE(scratch.Names().empty());
}

TEST_P(SaveAndQuit, WithANameWritesThenEnds) {
  Scratch scratch;
  harness::Run run;
  harness::RunEditor(run, Script({WorkedStart(), {GetParam().Key}, TypeText("seq.txt"), {KeyEnter, Ch('x')}}));
  EXPECT_TRUE(run.Finished);
  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_EQ(ReadAll("seq.txt"), WorkedSelf);
}

INSTANTIATE_TEST_SUITE_P(Keys, SaveAndQuit, ::testing::Values(QuitKey{"Esc", KeyEsc}, QuitKey{"AltX", Alt('x')}),
                         [](const auto& param) { return std::string(param.param.Name); });

// An arrow answering "Press Key ..." must not leave its scan code behind:
// Up's 72 would go into the sequence as an H.
TEST(SaveCommand, AnExtendedKeyAtPressKeyIsTakenWhole) {
  Scratch scratch;
  harness::Run run;
  harness::RunEditor(run, Script({WorkedStart(), SaveAs("seq.txt", script::KeyUp), TypeText("T")}));
  EXPECT_EQ(core::SeqBuffer[6], 'T');
  EXPECT_EQ(core::SeqBuffer[7], ' ');
  EXPECT_EQ(core::CurPos, 8);
  EXPECT_EQ(harness::Ticks(run.Backend), 0);
}

TEST(SaveCommand, TheWholeTypedNameReachesTheFileSystemAndTheHeader) {
  Scratch scratch;
  fs::create_directory("sub dir");
  std::string longName = "sub dir/" + std::string(200, 'n');  // the keyboard line keeps 126
  harness::Run run;
  harness::RunEditor(run, Script({WorkedStart(), SaveAs(longName)}));
  std::string kept = longName.substr(0, 126);
  EXPECT_EQ(files::FileName, kept);
  EXPECT_EQ(ReadAll(kept), ">" + kept + WorkedSelf.substr(8));
}

// Names no one should type are still only names: each is the file's name and
// the header's, exactly; nothing is run or interpreted.
TEST(SaveCommand, OddNamesAreTakenAsTheyAre) {
  for (std::string name : {std::string("!\"#$%&'()*+,-.:;<=>?@[\\]^_`{|}~"), std::string("   "),
                           std::string("-rf"), std::string("$(touch x)"), std::string(".hidden")}) {
    Scratch scratch;
    harness::Run run;
    harness::RunEditor(run, Script({WorkedStart(), SaveAs(name)}));
    EXPECT_EQ(scratch.Names(), std::vector<std::string>{name}) << name;
    EXPECT_EQ(ReadAll(name), ">" + name + WorkedSelf.substr(8)) << name;
  }
}

TEST(SaveCommand, AnExistingFileKeepsItsPermissions) {
  Scratch scratch;
  WriteAll("seq.txt", std::string(100, 'z'));
  ::chmod("seq.txt", 0604);
  harness::Run run;
  harness::RunEditor(run, Script({WorkedStart(), ChooseForm("2"), SaveAs("seq.txt")}));
  EXPECT_EQ(ReadAll("seq.txt"), WorkedPure);
  EXPECT_EQ(fs::status("seq.txt").permissions(), static_cast<fs::perms>(0604));
}

TEST(SaveCommand, ALinkSavesThroughToItsFileAndStaysALink) {
  Scratch scratch;
  fs::create_directory("data");
  WriteAll("data/real.txt", "old");
  fs::create_symlink("real.txt", "data/hop");   // relative to the link's own folder
  fs::create_symlink("data/hop", "seq.lnk");
  harness::Run run;
  harness::RunEditor(run, Script({WorkedStart(), SaveAs("seq.lnk")}));
  EXPECT_TRUE(fs::is_symlink("seq.lnk"));
  EXPECT_TRUE(fs::is_symlink("data/hop"));
  EXPECT_EQ(ReadAll("data/real.txt"), ">seq.lnk" + WorkedSelf.substr(8));
}

// Saved to a device (the editor's own terminal, say), the file's text may be
// on the screen: the frame after the save is drawn whole. A file needs no
// repaint.
TEST(SaveCommand, ASaveToACharacterDeviceRepaintsTheWholeScreen) {
  using Kind = script::ScriptBackend::EventKind;
  for (const char* name : {"/dev/null", "/dev/full", "seq.txt"}) {
    Scratch scratch;
    harness::Run run;
    harness::RunEditor(run, Script({WorkedStart(), {Alt('s')}, TypeText(name), {KeyEnter}}));
    const auto& events = run.Backend.Events;
    auto invalidated = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.Kind == Kind::Invalidate; });
    if (std::string(name) == "seq.txt") {
      EXPECT_EQ(invalidated, events.end());
      continue;
    }
    ASSERT_NE(invalidated, events.end()) << name;
    EXPECT_EQ(run.Backend.EventsOf(Kind::Invalidate).size(), 1u);
    // After the write, before the message is shown.
    ASSERT_LT(invalidated + 1, events.end());
    EXPECT_EQ(invalidated[1].Kind, Kind::Present) << name;
  }
}

TEST(SaveCommand, CellsReplacedInFullReadAtAndAboveEndPos) {
  Scratch scratch;
  harness::Run run;
  // Cell 7 (EndPos) becomes G, cell 8 becomes T; only the first is written.
  harness::RunEditor(run, Script({WorkedStart(), {Alt('r')}, TypeText("7\rG\r8\rT\rq\r"), ChooseForm("2"),
                                  SaveAs("seq.txt")}));
  EXPECT_EQ(core::EndPos, 7);
  EXPECT_EQ(ReadAll("seq.txt"), "ACGT\r\nACG");
}

// ---- Saves that fail -----------------------------------------------------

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

// ---- The writer ------------------------------------------------------------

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

// ---- Helpers for the attacks -------------------------------------------------

std::string Big(std::size_t size) {
  std::string bytes;
  while (bytes.size() < size) bytes += "ACGT";
  bytes.resize(size);
  return bytes;
}

ino_t Inode(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

struct stat StatOf(const fs::path& path) {
  struct stat info {};
  ::lstat(path.c_str(), &info);
  return info;
}

// No temporary file anywhere below the folder.
std::vector<std::string> Temporaries(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.path().filename().string().starts_with(".nucleopad")) found.push_back(e.path());
  return found;
}

// The terminal backend's signal handling, as the editor has it while it runs
// (without a terminal to give back on a crash).
class EditorSignals {
 public:
  EditorSignals() : installed_(platform::signals::Install(-1, termios{})) {}
  ~EditorSignals() { platform::signals::Uninstall(); }
  EditorSignals(const EditorSignals&) = delete;
  EditorSignals& operator=(const EditorSignals&) = delete;
  bool Installed() const { return installed_; }

 private:
  bool installed_;
};

// The hook between the write of the temporary file and its rename, for one test.
class BeforeReplace {
 public:
  explicit BeforeReplace(std::function<void()> hook) { platform::SetBeforeReplace(std::move(hook)); }
  ~BeforeReplace() { platform::SetBeforeReplace(nullptr); }
  BeforeReplace(const BeforeReplace&) = delete;
  BeforeReplace& operator=(const BeforeReplace&) = delete;
};

// Runs fn in a child process as that user; its result (an errno, 0 when it
// succeeded) comes back as the exit code, -1 if the child did not end itself.
int AsUser(const machine::TestUser& user, const std::function<int()>& fn) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(user.Id().Gid) != 0 || ::setuid(user.Id().Uid) != 0) ::_exit(250);
    ::_exit(fn());
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int Save(const std::string& name, const std::string& bytes) {
  return platform::WriteWholeFile(name, bytes, platform::WriteMode::Replace).Errno;
}

// ---- Pipes and limits ----------------------------------------------------------

// A pipe in the scratch folder with a reading end held by the test, so that
// the writer finds a reader there.
class Fifo {
 public:
  explicit Fifo(const char* name) {
    if (::mkfifo(name, 0644) == 0) fd_ = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  ~Fifo() { Close(); }
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;
  bool Open() const { return fd_ >= 0; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  // Reads the first count bytes as they come, then goes away.
  std::string ReadThenQuit(std::size_t count) {
    std::string got;
    while (got.size() < count) {
      pollfd ready{fd_, POLLIN, 0};
      if (::poll(&ready, 1, 20000) <= 0) break;
      std::array<char, 100> chunk;
      const ssize_t n = ::read(fd_, chunk.data(), std::min(chunk.size(), count - got.size()));
      if (n > 0) got.append(chunk.data(), static_cast<std::size_t>(n));
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) break;
    }
    Close();
    return got;
  }

 private:
  int fd_ = -1;
};

using Clock = std::chrono::steady_clock;
long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A reader that goes away mid-way: the write fails with EPIPE instead of the
// editor being killed by SIGPIPE.
TEST(Pipes, AReaderThatQuitsAfter100BytesFailsTheSave) {
  Scratch scratch;
  EditorSignals signals;
  ASSERT_TRUE(signals.Installed());
  Fifo fifo("pipe");
  ASSERT_TRUE(fifo.Open());
  std::string got;
  std::thread reader([&] { got = fifo.ReadThenQuit(100); });
  const std::string bytes = Big(200000);  // more than the pipe holds
  platform::WriteOutcome outcome = platform::WriteWholeFile("pipe", bytes, platform::WriteMode::Replace);
  reader.join();
  EXPECT_EQ(outcome.Errno, EPIPE);
  EXPECT_EQ(outcome.Reason(), "Broken pipe");
  EXPECT_EQ(got, bytes.substr(0, 100));
  EXPECT_TRUE(fs::is_fifo("pipe"));
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"pipe"});
}

// A reader that never reads: the write gives up once nothing has gone through
// for the stall limit (shortened here).
TEST(Pipes, AReaderThatNeverReadsFailsTheSaveAfterTheStallLimit) {
  constexpr int Limit = 200;
  harness::EnvScope shorter("NUCLEOPAD_STALL_LIMIT_MS", std::to_string(Limit));
  Scratch scratch;
  EditorSignals signals;
  Fifo fifo("pipe");
  ASSERT_TRUE(fifo.Open());
  const Clock::time_point start = Clock::now();
  platform::WriteOutcome outcome = platform::WriteWholeFile("pipe", Big(200000), platform::WriteMode::Replace);
  const long long took = MsSince(start);
  EXPECT_EQ(outcome.Errno, ETIMEDOUT);
  EXPECT_EQ(outcome.Reason(), "Connection timed out");
  EXPECT_GE(took, Limit);
  EXPECT_LT(took, platform::StallLimitMs);  // generous: only "at the shorter limit" matters
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"pipe"});
}

// NUCLEOPAD_STALL_LIMIT_MS may shorten the 5 s limit, never lengthen it.
struct StallCase {
  const char* Name;
  const char* Value;
  int Limit;
};
void PrintTo(const StallCase& c, std::ostream* os) { *os << c.Name; }

class StallLimit : public ::testing::TestWithParam<StallCase> {};

TEST_P(StallLimit, OnlyShortens) {
  harness::EnvScope value("NUCLEOPAD_STALL_LIMIT_MS", std::string(GetParam().Value));
  EXPECT_EQ(platform::StallLimit(), GetParam().Limit);
}

INSTANTIATE_TEST_SUITE_P(Table, StallLimit,
                         ::testing::Values(StallCase{"Shorter", "200", 200}, StallCase{"TheMost", "5000", 5000},
                                           StallCase{"OverTheMost", "5001", 5000}, StallCase{"Zero", "0", 5000},
                                           StallCase{"NotANumber", "2s", 5000}, StallCase{"Empty", "", 5000}),
                         [](const auto& param) { return std::string(param.param.Name); });

// SIGTERM while the write waits for room: the wait ends at once, and the
// signal is still there for the terminal backend, which ends the session.
TEST(Pipes, ATerminatingSignalEndsTheWaitAndStaysPending) {
  Scratch scratch;
  EditorSignals signals;
  ASSERT_TRUE(signals.Installed());
  Fifo fifo("pipe");
  ASSERT_TRUE(fifo.Open());
  std::thread sender([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(::getpid(), SIGTERM);
  });
  const Clock::time_point start = Clock::now();
  platform::WriteOutcome outcome = platform::WriteWholeFile("pipe", Big(200000), platform::WriteMode::Replace);
  const long long took = MsSince(start);
  sender.join();
  EXPECT_EQ(outcome.Errno, EINTR);
  EXPECT_LT(took, platform::StallLimitMs);
  EXPECT_EQ(platform::signals::Take().Terminate, SIGTERM);
}

// Under a file size limit ("ulimit -f"), the write fails with EFBIG instead of
// the editor being killed by SIGXFSZ; the old file keeps its bytes.
TEST(Pipes, AFileSizeLimitFailsTheSaveAndKeepsTheOldFile) {
  Scratch scratch;
  EditorSignals signals;
  ASSERT_TRUE(signals.Installed());
  WriteAll("seq.txt", "the old sequence");
  platform::WriteOutcome outcome;
  {
    machine::FileSizeLimit limit(1024);
    outcome = platform::WriteWholeFile("seq.txt", Big(4096), platform::WriteMode::Replace);
  }
  EXPECT_EQ(outcome.Errno, EFBIG);
  EXPECT_EQ(outcome.Reason(), "File too large");
  EXPECT_EQ(ReadAll("seq.txt"), "the old sequence");
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"seq.txt"});
}

// ---- Symbolic links in shared folders ------------------------------------------

enum class Who { Me, Other };

struct LinkCase {
  const char* Name;
  mode_t FolderMode;
  Who FolderOwner;
  Who LinkOwner;
  bool Followed;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.Name; }

class LinkInAFolder : public ::testing::TestWithParam<LinkCase> {};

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
  ASSERT_EQ(::chmod("shared", c.FolderMode), 0);
  fs::create_symlink("../mine.txt", "shared/link");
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
  EXPECT_TRUE(fs::is_symlink("shared/link"));
  EXPECT_EQ(scratch.Names(), (std::vector<std::string>{"mine.txt", "shared"}));
  EXPECT_TRUE(Temporaries(scratch.Path()).empty());
  if (KernelProtectsLinks()) {
    // The same answer as the kernel's own open.
    const int fd = ::open("shared/link", O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(fd >= 0, c.Followed);
    if (fd >= 0) ::close(fd);
  }
}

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
  fs::create_symlink("shared/link", "my.lnk");
  EXPECT_EQ(Save("my.lnk", "new text"), EACCES);
  EXPECT_EQ(ReadAll("mine.txt"), "my old text");
}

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
  EXPECT_EQ(swaps, 1);
  EXPECT_EQ(outcome.Errno, ESTALE);
  c.Check();
  EXPECT_TRUE(Temporaries(scratch.Path()).empty());
}

// Puts a new link or file under a name in one step, as an attacker would.
void PutLink(const std::string& target, const std::string& name) {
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
                   fs::rename("data", "data.gone");
                   fs::create_directory_symlink("other", "data");
                 },
                 [] {
                   EXPECT_EQ(ReadAll("data.gone/seq.txt"), "old");
                   EXPECT_EQ(ReadAll("other/seq.txt"), "other");
                 }}),
    [](const auto& param) { return std::string(param.param.Name); });

// ---- The file's identity -------------------------------------------------------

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

// ---- Temporary files -----------------------------------------------------------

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
