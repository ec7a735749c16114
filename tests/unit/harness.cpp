/*
 * Drives the whole program from a list of keys on a scripted backend and turns what it leaves
 * behind into text and counts a test can compare. The run functions load the keys and timed bytes,
 * hand over the backend and call the main program until it returns or the keys run out. The screen
 * cells then go through RowText and DumpScreen to MatchesFixture, and the recorded events to
 * Ticks. The backend is passed by pointer, so a Run must outlive its use. The scope classes change
 * process-wide state while they live, so they should be destroyed in reverse order.
 */
#include <gtest/gtest.h>

#include "harness.h"

#include <stdlib.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "editor/editor.h"
#include "pc/cp437.h"
#include "program/mainprog.h"
#include "screen/windows.h"

namespace harness {

namespace {

// A sequence a test leaves unsaved at its quit is kept in a state folder of
// the test run's own, never in the user's; a test may set its own.
class PrivateStateFolder {
 public:
  PrivateStateFolder() {
    char pattern[] = "/tmp/nucleopad-state-XXXXXX";
    // When no folder can be made path_ stays empty, and the destructor then removes nothing.
    if (::mkdtemp(pattern) == nullptr) return;
    path_ = pattern;
    ::setenv("XDG_STATE_HOME", pattern, 1);
  }
  ~PrivateStateFolder() {
    // The overload with an error code does not throw, which a destructor must not do.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  // A copy would remove the folder while the original still uses it.
  PrivateStateFolder(const PrivateStateFolder&) = delete;
  PrivateStateFolder& operator=(const PrivateStateFolder&) = delete;

 private:
  std::filesystem::path path_;
};
const PrivateStateFolder StateFolder;

// A null file means a start without one. Finished and ExitCode are written only when MainProgram
// returns, so a Run used twice keeps the earlier values if the second script ends early.
void RunWith(Run& run, std::vector<PcKey> keys, const files::OpenedFile* file) {
  run.Backend.Keys.assign(keys.begin(), keys.end());
  pc::SetBackend(&run.Backend);
  try {
    run.ExitCode = file ? core::MainProgram(*file) : core::MainProgram();
    run.Finished = true;
  } catch (const script::ScriptEnd&) {
  }
}

}  // namespace

void RunEditor(Run& run, std::vector<PcKey> keys) { RunWith(run, std::move(keys), nullptr); }

void RunEditor(Run& run, std::vector<PcKey> keys, const files::OpenedFile& file) {
  RunWith(run, std::move(keys), &file);
}

void RunEditorTyping(Run& run, std::vector<PcKey> keys, std::vector<script::Typed> typed) {
  // RunWith replaces Keys alone, so the bytes set here are still there when the program starts.
  run.Backend.Input.assign(typed.begin(), typed.end());
  RunEditor(run, std::move(keys));
}

void FreshScreen(script::ScriptBackend& backend) {
  pc::SetBackend(&backend);
  screen::SetupConsole();
  // The window list is global and may hold windows of an earlier test; the top window and the
  // count are cleared together so that they agree.
  screen::TopWindow.reset();
  screen::WindowCount = 0;
}

std::vector<PcKey> DefaultStart() { return Answers({"", "", "", ""}); }

// An empty answer adds Enter alone: {"Q", ""} gives the keys Q, Enter, Enter.
std::vector<PcKey> Answers(std::vector<std::string> answers) {
  std::vector<PcKey> keys;
  for (const std::string& a : answers) {
    auto typed = script::TypeText(a);
    keys.insert(keys.end(), typed.begin(), typed.end());
    keys.push_back(script::KeyEnter);
  }
  return keys;
}

namespace {

// Writes at most three bytes, so c must be below U+10000, as the characters of code page 437 are.
// U+2588, for one, becomes E2 96 88.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

// Columns past 79 would run on into the next row, so col + count may be at most 80.
std::string RowText(const pc::Cells& cells, int row, int col, int count) {
  std::string out;
  for (int c = col; c < col + count; ++c)
    AppendUtf8(out, pc::Cp437ToUnicode(cells[static_cast<std::size_t>(row * 80 + c)].Char));
  return out;
}

std::string DumpScreen(const pc::Cells& cells) {
  std::string out;
  for (int r = 0; r < 25; ++r) {
    out += RowText(cells, r);
    out += '|';
    for (int c = 0; c < 80; ++c) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", cells[static_cast<std::size_t>(r * 80 + c)].Attr);
      out += hex;
    }
    out += '\n';
  }
  return out;
}

EditingKeys::EditingKeys() { core::EditingKeys = true; }

EditingKeys::~EditingKeys() { core::EditingKeys = false; }

// The name is copied into old_ before the second call, which may overwrite the string setlocale
// returned.
LocaleScope::LocaleScope(const char* name) : old_(std::setlocale(LC_CTYPE, nullptr)) {
  set_ = std::setlocale(LC_CTYPE, name) != nullptr;
}

LocaleScope::~LocaleScope() { std::setlocale(LC_CTYPE, old_.c_str()); }

EnvScope::EnvScope(const char* name, std::optional<std::string> value) : name_(name) {
  // old_ stays without a value when the variable was not set, so that the destructor removes it
  // rather than leaving it empty.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value)
    ::setenv(name, value->c_str(), 1);
  else
    ::unsetenv(name);
}

EnvScope::~EnvScope() {
  if (old_)
    ::setenv(name_, old_->c_str(), 1);
  else
    ::unsetenv(name_);
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

Scratch::Scratch(const char* prefix) {
  std::string pattern = std::string("/tmp/nucleopad-") + prefix + "-XXXXXX";
  path_ = ::mkdtemp(pattern.data());
  old_ = std::filesystem::current_path();
  std::filesystem::current_path(path_);
}

Scratch::~Scratch() {
  // Back to the old folder first, so that the current one is not the one removed.
  std::filesystem::current_path(old_);
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> Scratch::Names() const {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename());
  // A directory iterator gives no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

std::filesystem::path SourceDir() { return std::filesystem::path(NUCLEOPAD_SOURCE_DIR); }

// GoogleTest takes no blanks or signs in the name of a case, so "A-1 " becomes "AMinus1Blank".
std::string CaseName(std::string_view text) {
  if (text.empty()) return "Empty";
  std::string name;
  for (char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      name += c;
      continue;
    }
    switch (c) {
      case ' ': name += "Blank"; break;
      case '+': name += "Plus"; break;
      case '-': name += "Minus"; break;
      case '$': name += "Dollar"; break;
      default: {
        char hex[8];
        // Without the cast a byte from 0x80 up could be negative as a char and print as more than
        // two digits.
        std::snprintf(hex, sizeof hex, "Char%02X", static_cast<unsigned char>(c));
        name += hex;
      }
    }
  }
  return name;
}

::testing::AssertionResult MatchesFixture(const pc::Cells& cells, const std::string& name) {
  std::filesystem::path path = SourceDir() / "tests" / "fixtures" / (name + ".screen");
  std::string actual = DumpScreen(cells);
  // Only the first character is looked at. In this mode the fixture is written and nothing is
  // compared.
  if (const char* update = std::getenv("NUCLEOPAD_UPDATE_FIXTURES"); update && *update == '1') {
    std::ofstream(path, std::ios::binary) << actual;
    return ::testing::AssertionSuccess();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return ::testing::AssertionFailure() << "no fixture " << path;
  std::stringstream expected;
  expected << in.rdbuf();
  if (expected.str() == actual) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "screen differs from " << path << "\nactual:\n" << actual;
}

int Ticks(const script::ScriptBackend& backend) {
  using Kind = script::ScriptBackend::EventKind;
  int ticks = 0;
  const auto& e = backend.Events;
  // Adding 3 to i, rather than taking 3 from the size, keeps the unsigned sum right for fewer than
  // four events.
  for (std::size_t i = 0; i + 3 < e.size(); ++i)
    if (e[i].Kind == Kind::StartTone && e[i].Hz == 500 && e[i + 1].Kind == Kind::Present &&
        e[i + 2].Kind == Kind::Sleep && e[i + 2].Ms == 25 && e[i + 3].Kind == Kind::StopTone)
      ++ticks;
  return ticks;
}

}  // namespace harness
