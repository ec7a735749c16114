// The editor runs in a scratch folder (saves land there) with speech
// recorded, never started, once with the original keys and once with the
// editing keys. Each byte is a key; a 0 byte and the byte after it are an
// extended key. A "/" is left out, so no file name reaches outside the
// scratch folder.
#include "fuzz/program_check.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "editor/editor.h"
#include "program/mainprog.h"
#include "screen/windows.h"
#include "script.h"

namespace fuzzcheck {

namespace {

using pc::Cells;

std::vector<pc::PcKey> KeysOf(const std::uint8_t* data, std::size_t size) {
  std::vector<pc::PcKey> keys;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '/') continue;
    if (data[i] == 0 && i + 1 < size)
      keys.push_back({0, data[++i]});
    else
      keys.push_back({data[i], 0});
  }
  return keys;
}

std::string Title(const screen::WindowRec* w) { return w ? w->Title : "(none)"; }

// Whether a screen cell belongs to what commands may change: the gutter and
// the Sequence window's interior, and with the editing keys the mark of
// inserting at the end of the hot-key line.
bool Changeable(int col, int row, int width) {
  bool gutter = col <= 6 && row >= 1 && row <= 23;
  bool sequence = col >= 8 && col <= width + 7 && row >= 3 && row <= 21;
  bool mark = core::EditingKeys && row == 24 && col >= 76 && col <= 78;
  return gutter || sequence || mark;
}

class Checker {
 public:
  explicit Checker(const script::ScriptBackend& backend) : backend_(backend) {}
  std::string Error;

  void AtRead(std::size_t keysRead) {
    if (!Error.empty()) return;
    // Whatever is asked, the user sees the screen as it stands: the frame
    // presented last is the console's, with its cursor.
    Check(backend_.Last.Screen == screen::ScreenCells, "the frame shown is not the console's screen", keysRead);
    Check(backend_.Last.Col == screen::ViewMin.Col + screen::CursorCol() - 1 &&
              backend_.Last.Row == screen::ViewMin.Row + screen::CursorRow() - 1,
          "the frame shown has the cursor elsewhere", keysRead);
    const screen::WindowRec* top = screen::TopWindow.get();
    if (!started_) {
      if (Title(top) != "Sequence" || screen::WindowCount != 5) return;  // still starting up
      started_ = true;
      openWidth_ = core::LineWidth;
      startScreen_ = screen::ScreenCells;
    }
    Check(core::LineWidth >= 1 && core::LineWidth <= 60, "LineWidth out of range", keysRead);
    Check(core::EndPos >= 1 && core::EndPos <= core::SeqCapacity + 1, "EndPos out of range", keysRead);
    // Below every dialog lie the five standing windows, bottom to top.
    const char* standing[5] = {"Sequence", "Base", "WELCOME", "", "#"};
    const screen::WindowRec* w = top;
    int extra = 0;
    while (w && w->Title != "Sequence") {
      const screen::WindowRec* below = w->Next.get();
      bool fits = (w->Title == "Base" && (Title(below) == "Sequence" || Title(below) == "FullRead")) ||
                  (w->Title == "FullRead" && Title(below) == "Sequence");
      Check(fits, "unexpected window " + Title(w) + " over " + Title(below), keysRead);
      w = below;
      ++extra;
    }
    for (const char* title : standing) {
      Check(w && w->Title == title, std::string("standing window missing: ") + title, keysRead);
      if (!w) return;
      w = w->Next.get();
    }
    Check(w == nullptr && screen::WindowCount == 5 + extra, "window count", keysRead);
    if (extra != 0) return;
    // Waiting for a command: the Sequence window's interior is the viewport.
    Check(screen::ViewMin.Col == 8 && screen::ViewMin.Row == 3 && screen::ViewMax.Row == 21 &&
              screen::ViewMax.Col == openWidth_ + 7,
          "viewport is not the Sequence window's interior", keysRead);
    Check(screen::CurAttr == 3, "attribute is not cyan on black", keysRead);
    Check(screen::CursorCol() >= 1 && screen::CursorCol() <= openWidth_ && screen::CursorRow() >= 1 &&
              screen::CursorRow() <= 19,
          "cursor outside the Sequence window", keysRead);
    for (int row = 0; row < 25 && Error.empty(); ++row)
      for (int col = 0; col < 80; ++col)
        if (!Changeable(col, row, openWidth_) &&
            !(screen::CellAt(col, row) == startScreen_[static_cast<std::size_t>(row * 80 + col)])) {
          Check(false, "screen changed at column " + std::to_string(col + 1) + ", row " +
                           std::to_string(row + 1), keysRead);
          break;
        }
  }

 private:
  void Check(bool ok, const std::string& what, std::size_t keysRead) {
    if (!ok && Error.empty()) Error = what + " (after " + std::to_string(keysRead) + " keys)";
  }
  const script::ScriptBackend& backend_;
  bool started_ = false;
  int openWidth_ = 0;
  Cells startScreen_{};
};

// A scratch folder for the saves of one run, and for the unsaved sequence
// a quit keeps, removed afterwards. In memory where there is such a file
// system: a save flushes its file to the disk, and the fuzzer saves often.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/nucleopad-fuzz-XXXXXX"
                                                                    : "/tmp/nucleopad-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data())) path_ = pattern;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
    if (const char* state = std::getenv("XDG_STATE_HOME")) oldState_ = state;
    ::setenv("XDG_STATE_HOME", path_.c_str(), 1);
  }
  ~ScratchFolder() {
    if (oldState_)
      ::setenv("XDG_STATE_HOME", oldState_->c_str(), 1);
    else
      ::unsetenv("XDG_STATE_HOME");
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

 private:
  std::filesystem::path path_;
  std::filesystem::path old_;
  std::optional<std::string> oldState_;
};

}  // namespace

std::string CheckProgram(const std::uint8_t* data, std::size_t size) {
  for (bool editing : {false, true}) {
    ScratchFolder scratch;
    script::ScriptBackend backend(KeysOf(data, size));
    backend.KeepFrames = false;
    backend.KeepEvents = false;
    Checker checker(backend);
    std::size_t total = backend.Keys.size();
    backend.BeforeRead = [&] { checker.AtRead(total - backend.Keys.size()); };
    pc::SetBackend(&backend);
    core::EditingKeys = editing;
    try {
      core::MainProgram();
    } catch (const script::ScriptEnd&) {
    }
    core::EditingKeys = false;
    if (!checker.Error.empty()) return checker.Error + (editing ? " with the editing keys" : "");
  }
  return "";
}

}  // namespace fuzzcheck
