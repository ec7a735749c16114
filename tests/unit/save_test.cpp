// Saving: the two file forms byte for byte, the save command as the user
// meets it, and saves that fail without losing anything.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "commands/files/forms.h"
#include "commands/files/save.h"
#include "editor/editor.h"
#include "harness.h"
#include "platform/atomicfile.h"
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

// A folder of its own for each test, made the current folder, removed after.
class Scratch {
 public:
  Scratch() {
    char pattern[] = "/tmp/nucleopad-save-XXXXXX";
    path_ = ::mkdtemp(pattern);
    old_ = fs::current_path();
    fs::current_path(path_);
  }
  ~Scratch() {
    fs::current_path(old_);
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const fs::path& Path() const { return path_; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  fs::path path_;
  fs::path old_;
};

// A small tmpfs of its own, unmounted when the test ends.
class SmallDisk {
 public:
  explicit SmallDisk(fs::path where) : path_(std::move(where)) {
    fs::create_directory(path_);
    mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  bool Mounted() const { return mounted_; }
  void Fill() const {
    std::ofstream filler(path_ / "filler", std::ios::binary);
    std::string block(4096, 'x');
    for (int i = 0; i < 64 && filler.write(block.data(), 4096); ++i) filler.flush();
  }
  bool MakeReadOnly() const {
    return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0;
  }

 private:
  fs::path path_;
  bool mounted_ = false;
};

// A condition on the whole test process that a failing save needs without
// root, undone when it is destroyed. A case's Prepare sets Imposed; the test
// lifts it once the failure's message is answered, before the retry.
class Condition {
 public:
  Condition() = default;
  virtual ~Condition() = default;
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;
};
std::unique_ptr<Condition> Imposed;

// No file may grow beyond a size: a write past it fails with EFBIG, as a
// full disk fails with ENOSPC (the signal the kernel also sends is ignored,
// as the editor ignores it).
class FileSizeLimit final : public Condition {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    old_action_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() override {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_action_);
  }

 private:
  rlimit old_{};
  void (*old_action_)(int) = SIG_DFL;
};

// The permissions of a file or folder are what a normal user meets: run as
// root, the test acts as the user nobody (65534) until this is destroyed;
// the scratch folder and what is in it are then nobody's. Whatever was made
// unwritable is made writable again at the end, so it can be removed.
class NormalUser final : public Condition {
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
  ~NormalUser() override {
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
  auto user = std::make_unique<NormalUser>(scratch, std::move(locked));
  if (!user->Holds()) return "";
  Imposed = std::move(user);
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
                           std::string("-rf"), std::string("$(touch x)"), std::string("\x82\xdb.seq"),
                           std::string(".hidden")}) {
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
  std::function<std::string(Scratch&, std::unique_ptr<SmallDisk>&)> Prepare;
  int Errno;
  const char* Shown;     // the reason as the Base window shows it
  const char* Untouched; // an existing file that must keep its contents, if any
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.Name; }

class FailedSave : public ::testing::TestWithParam<FailCase> {};

TEST_P(FailedSave, LosesNothingAndARetryWrites) {
  const FailCase& c = GetParam();
  Scratch scratch;
  std::unique_ptr<SmallDisk> disk;
  struct Lift {
    ~Lift() { Imposed.reset(); }
  } liftAtTheEnd;
  std::string target = c.Prepare(scratch, disk);
  if (target.empty() && ::geteuid() != 0)
    GTEST_SKIP() << "mounting a tmpfs needs root; FileSizeLimit, ReadOnlyFile and ReadOnlyFolder fail without it";
  if (target.empty()) GTEST_SKIP() << "this sandbox refuses to mount a tmpfs, or to act as another user";
  std::string before = c.Untouched ? ReadAll(c.Untouched) : "";

  EXPECT_EQ(files::WriteWholeFile(target, "x", files::WriteMode::Replace).Errno, c.Errno);

  // Save and quit, stopped at the message.
  harness::Run run;
  harness::RunEditor(run, Script({WorkedStart(), {KeyEsc}, TypeText(target), {KeyEnter}}));
  ASSERT_FALSE(run.Finished);
  std::vector<std::string> rows = BaseRows(run.Backend.Last.Screen);
  auto failed = std::find(rows.begin(), rows.end(), Padded("Save Failed ..."));
  ASSERT_NE(failed, rows.end()) << harness::DumpScreen(run.Backend.Last.Screen);
  ASSERT_LE(failed + 3, rows.end());
  EXPECT_EQ(failed[-1], Padded(""));
  EXPECT_EQ(failed[1], Padded(c.Shown));
  EXPECT_EQ(failed[2], Padded("Press Key ..."));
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

std::string MountedDisk(Scratch& scratch, std::unique_ptr<SmallDisk>& disk) {
  disk = std::make_unique<SmallDisk>(scratch.Path() / "disk");
  if (!disk->Mounted()) return "";
  WriteAll(scratch.Path() / "disk" / "seq.txt", "the old sequence\r\n");
  return (scratch.Path() / "disk" / "seq.txt").string();
}

INSTANTIATE_TEST_SUITE_P(
    Table, FailedSave,
    ::testing::Values(
        FailCase{"MissingFolder",
                 [](Scratch& s, auto&) { return (s.Path() / "no such folder" / "seq.txt").string(); }, ENOENT,
                 "No such file or director", nullptr},
        FailCase{"NameIsAFolder", [](Scratch& s, auto&) { return s.Path().string(); }, EISDIR,
                 "Is a directory", nullptr},
        FailCase{"FullDeviceWrittenInPlace", [](Scratch&, auto&) { return std::string("/dev/full"); }, ENOSPC,
                 "No space left on device", nullptr},
        FailCase{"FullDisk",
                 [](Scratch& s, std::unique_ptr<SmallDisk>& disk) {
                   std::string target = MountedDisk(s, disk);
                   if (!target.empty()) disk->Fill();
                   return target;
                 },
                 ENOSPC, "No space left on device", "disk/seq.txt"},
        FailCase{"ReadOnlyDisk",
                 [](Scratch& s, std::unique_ptr<SmallDisk>& disk) {
                   std::string target = MountedDisk(s, disk);
                   if (!target.empty() && !disk->MakeReadOnly()) return std::string();
                   return target;
                 },
                 EROFS, "Read-only file system", "disk/seq.txt"},
        // The same failures for every user, root or not.
        FailCase{"FileSizeLimit",
                 [](Scratch& s, auto&) {
                   WriteAll(s.Path() / "limited.txt", "the old sequence\r\n");
                   Imposed = std::make_unique<FileSizeLimit>(0);
                   return (s.Path() / "limited.txt").string();
                 },
                 EFBIG, "File too large", "limited.txt"},
        FailCase{"ReadOnlyFile",
                 [](Scratch& s, auto&) {
                   WriteAll(s.Path() / "readonly.txt", "the old sequence\r\n");
                   ::chmod((s.Path() / "readonly.txt").c_str(), 0444);
                   return AsNormalUser(s, {}, s.Path() / "readonly.txt");
                 },
                 EACCES, "Permission denied", "readonly.txt"},
        FailCase{"ReadOnlyFolder",
                 [](Scratch& s, auto&) {
                   fs::create_directory(s.Path() / "locked");
                   WriteAll(s.Path() / "locked" / "seq.txt", "the old sequence\r\n");
                   ::chmod((s.Path() / "locked").c_str(), 0555);
                   return AsNormalUser(s, {s.Path() / "locked"}, s.Path() / "locked" / "seq.txt");
                 },
                 EACCES, "Permission denied", "locked/seq.txt"}),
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
  EXPECT_TRUE(files::WriteWholeFile("new.txt", "abc", files::WriteMode::CreateNew).Ok());
  EXPECT_EQ(ReadAll("new.txt"), "abc");
  EXPECT_EQ(files::WriteWholeFile("new.txt", "xyz", files::WriteMode::CreateNew).Errno, EEXIST);
  EXPECT_EQ(ReadAll("new.txt"), "abc");
  fs::create_symlink("nowhere.txt", "dangling");
  EXPECT_EQ(files::WriteWholeFile("dangling", "xyz", files::WriteMode::CreateNew).Errno, EEXIST);
  EXPECT_FALSE(fs::exists("nowhere.txt"));
  EXPECT_EQ(scratch.Names(), (std::vector<std::string>{"dangling", "new.txt"}));
}

TEST(Writer, ANewFileGetsTheUsualPermissions) {
  Scratch scratch;
  mode_t old = ::umask(022);
  EXPECT_TRUE(files::WriteWholeFile("new.txt", "abc", files::WriteMode::Replace).Ok());
  ::umask(old);
  EXPECT_EQ(fs::status("new.txt").permissions(), static_cast<fs::perms>(0644));
}

// A device takes the bytes in place; a pipe nobody reads fails at once
// instead of hanging the editor, and stays a pipe.
TEST(Writer, DevicesAndPipesAreWrittenInPlace) {
  Scratch scratch;
  EXPECT_TRUE(files::WriteWholeFile("/dev/null", "abc", files::WriteMode::Replace).Ok());
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  ASSERT_EQ(::mkfifo("pipe", 0644), 0);
  EXPECT_EQ(files::WriteWholeFile("pipe", "abc", files::WriteMode::Replace).Errno, ENXIO);
  EXPECT_TRUE(fs::is_fifo("pipe"));
  EXPECT_EQ(scratch.Names(), std::vector<std::string>{"pipe"});
}

TEST(Writer, ReasonsAreTheSystemsOwn) {
  EXPECT_EQ(files::WriteOutcome{ENOSPC}.Reason(), "No space left on device");
  EXPECT_TRUE(files::WriteOutcome{}.Ok());
}

}  // namespace
