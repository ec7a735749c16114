#include "commands/files/emergency.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "commands/files/forms.h"
#include "editor/editor.h"
#include "platform/fileio.h"
#include "platform/localetext.h"
#include "platform/unique_fd.h"

namespace files {

namespace {

constexpr int MaxTries = 1000;

// Tries nucleopad.save, .1, .2 ... in one folder (its name with a final
// "/", or "" for the current one); never replaces a file.
std::optional<std::string> SaveIn(const std::string& folder, int& error) {
  platform::UniqueFd dir;
  if ((error = platform::OpenFolder(folder, dir))) return std::nullopt;
  for (int n = 0; n < MaxTries; ++n) {
    const std::string title = "nucleopad.save" + (n == 0 ? "" : "." + std::to_string(n));
    const std::string name = folder + title;
    const std::string bytes = SelfForm(core::SeqBuffer, core::EndPos, core::LineWidth, name);
    const platform::WriteOutcome outcome = platform::CreatePrivateFile(dir.Get(), title, bytes);
    error = outcome.Errno;
    if (outcome.Ok()) return name;
    if (!outcome.NameTaken) return std::nullopt;  // another name would fail just the same
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> WriteEmergencyFile(int& error) {
  std::optional<std::string> saved = SaveIn("", error);
  const char* home = std::getenv("HOME");
  if (!saved && home && *home) {
    int homeError = 0;
    saved = SaveIn(std::string(home) + "/", homeError);
    if (!saved) error = homeError;
  }
  return saved;
}

std::optional<std::string> EmergencySave() {
  if (!core::Unsaved) return std::nullopt;
  int error = 0;
  std::optional<std::string> saved = WriteEmergencyFile(error);
  if (saved) core::Unsaved = false;
  return saved;
}

void SaveAndReport() { ReportSave(EmergencySave()); }

void ReportSave(const std::optional<std::string>& saved) {
  if (saved)
    std::fprintf(stderr, "nucleopad: the unsaved sequence was written to %s\n",
                 platform::ShownInMessage(*saved).c_str());
  else if (core::Unsaved)
    std::fprintf(stderr, "nucleopad: the unsaved sequence could not be written anywhere\n");
}

// ---- The save in a crash: no heap, no stdio, only calls a signal handler may make.

namespace {

constexpr std::size_t MaxFolder = 4096;

// The home folder with its final "/", fixed before any crash; empty when unknown.
std::array<char, MaxFolder> CrashHome{};
std::size_t CrashHomeLength = 0;

// Text built in a fixed array; what does not fit makes it unusable.
template <std::size_t N>
class FixedText {
 public:
  void Clear() { length_ = 0; fits_ = true; }
  void Add(std::string_view text) {
    if (text.size() >= N - length_) {
      fits_ = false;
      return;
    }
    for (char c : text) text_[length_++] = c;
    text_[length_] = '\0';
  }
  void AddNumber(int n) {
    std::array<char, 12> digits{};
    std::size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n > 0 && count < digits.size());
    std::array<char, 12> text{};
    for (std::size_t i = 0; i < count; ++i) text[i] = digits[count - 1 - i];
    Add(std::string_view(text.data(), count));
  }
  bool Fits() const { return fits_; }
  const char* CStr() const { return text_.data(); }
  std::string_view View() const { return std::string_view(text_.data(), length_); }

 private:
  std::array<char, N> text_{};
  std::size_t length_ = 0;
  bool fits_ = true;
};

FixedText<MaxFolder + 32> CrashName;
std::array<char, 8192> CrashBuffer{};

// The bytes of the form, gathered in CrashBuffer and written out as it fills.
class CrashWriter {
 public:
  explicit CrashWriter(int fd) : fd_(fd) {}
  void operator()(std::string_view piece) {
    while (!piece.empty()) {
      if (used_ == CrashBuffer.size()) Flush();
      const std::size_t n = std::min(piece.size(), CrashBuffer.size() - used_);
      for (std::size_t i = 0; i < n; ++i) CrashBuffer[used_ + i] = piece[i];
      used_ += n;
      piece.remove_prefix(n);
    }
  }
  bool Finish() {
    Flush();
    return ok_;
  }

 private:
  void Flush() {
    std::size_t done = 0;
    while (ok_ && done < used_) {
      const ssize_t n = ::write(fd_, CrashBuffer.data() + done, used_ - done);
      if (n > 0) done += static_cast<std::size_t>(n);
      else if (n == 0 || errno != EINTR) ok_ = false;
    }
    used_ = 0;
  }
  int fd_;
  std::size_t used_ = 0;
  bool ok_ = true;
};

// The new name made lasting, as the ordinary save does; only durability.
void SyncFolder(std::string_view folder) {
  FixedText<MaxFolder + 2> path;
  path.Add(folder.empty() ? std::string_view(".") : folder);
  if (!path.Fits()) return;
  const int fd = ::open(path.CStr(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Tries nucleopad.save, .1, .2 ... after the folder prefix, as SaveIn does;
// on success the file's name is in CrashName.
bool CrashSaveIn(std::string_view folder) {
  for (int n = 0; n < MaxTries; ++n) {
    CrashName.Clear();
    CrashName.Add(folder);
    CrashName.Add("nucleopad.save");
    if (n > 0) {
      CrashName.Add(".");
      CrashName.AddNumber(n);
    }
    if (!CrashName.Fits()) return false;
    const int fd = ::open(CrashName.CStr(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    CrashWriter writer(fd);
    PutSelfForm(core::SeqBuffer, core::EndPos, core::LineWidth, CrashName.View(), writer);
    bool ok = writer.Finish() && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok) {
      SyncFolder(folder);
      return true;
    }
    ::unlink(CrashName.CStr());  // never a part of the sequence left for a whole one
    return false;
  }
  return false;
}

std::size_t CopyReport(char* report, std::size_t capacity, std::string_view a, std::string_view b = {},
                       std::string_view c = {}) {
  std::size_t length = 0;
  for (std::string_view part : {a, b, c})
    for (char ch : part)
      if (length < capacity) report[length++] = ch;
  return length;
}

}  // namespace

void PrepareCrashSave() {
  CrashHomeLength = 0;
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return;
  const std::string_view folder(home);
  if (folder.size() + 1 >= CrashHome.size()) return;
  for (std::size_t i = 0; i < folder.size(); ++i) CrashHome[i] = folder[i];
  CrashHome[folder.size()] = '/';
  CrashHomeLength = folder.size() + 1;
}

std::size_t CrashSave(char* report, std::size_t capacity) {
  if (!core::Unsaved) return 0;
  if (CrashSaveIn("") || (CrashHomeLength > 0 && CrashSaveIn(std::string_view(CrashHome.data(), CrashHomeLength))))
    return CopyReport(report, capacity, "nucleopad: the unsaved sequence was written to ", CrashName.View(), "\n");
  return CopyReport(report, capacity, "nucleopad: the unsaved sequence could not be written anywhere\n");
}

}  // namespace files
