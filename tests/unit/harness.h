// Runs the whole editor on the scripted backend, and shows screens as text:
// each row its 80 characters (as the PC draws them), a bar, then the 80
// attribute bytes in hexadecimal.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/files/open.h"
#include "script.h"

namespace harness {

using pc::PcKey;

struct Run {
  script::ScriptBackend Backend;
  bool Finished = false;  // the program ended by itself (not by running out of keys)
  int ExitCode = -1;
};

// Runs the editor with these keys; it stops at the first key read past the end.
void RunEditor(Run& run, std::vector<PcKey> keys);
// The same with a file opened at start-up.
void RunEditor(Run& run, std::vector<PcKey> keys, const files::OpenedFile& file);
// The same, the keys first, then the bytes typed at their times (the clock
// starts at 0; the start-up takes no time on it).
void RunEditorTyping(Run& run, std::vector<PcKey> keys, std::vector<script::Typed> typed);

// A fresh console on this backend with no window open, for tests of single parts.
void FreshScreen(script::ScriptBackend& backend);

// The start-up answers: Enter at each of the four option prompts.
std::vector<PcKey> DefaultStart();
// Four answers, each followed by Enter.
std::vector<PcKey> Answers(std::vector<std::string> answers);

std::string DumpScreen(const pc::Cells& cells);
// One row's characters as UTF-8 (0-based screen row), or part of it.
std::string RowText(const pc::Cells& cells, int row, int col = 0, int count = 80);

// Compares a screen against tests/fixtures/<name>.screen; with
// NUCLEOPAD_UPDATE_FIXTURES=1 writes the fixture instead.
::testing::AssertionResult MatchesFixture(const pc::Cells& cells, const std::string& name);

// How many error ticks (a 500 Hz tone through a 25 ms wait) were recorded.
int Ticks(const script::ScriptBackend& backend);

std::filesystem::path SourceDir();

// A file's bytes, all of them (none when it cannot be read).
std::string ReadAll(const std::filesystem::path& path);
// Makes a file hold exactly these bytes.
void WriteAll(const std::filesystem::path& path, const std::string& bytes);

// A folder of its own under /tmp (its name from the prefix), the current
// folder while it lives, removed with everything in it afterwards.
class Scratch {
 public:
  explicit Scratch(const char* prefix);
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  // The names in it, sorted.
  std::vector<std::string> Names() const;

 private:
  std::filesystem::path path_;
  std::filesystem::path old_;
};

// The character set of a locale (LC_CTYPE) for the life of the scope; false
// from Set where the machine lacks it.
class LocaleScope {
 public:
  explicit LocaleScope(const char* name);
  ~LocaleScope();
  LocaleScope(const LocaleScope&) = delete;
  LocaleScope& operator=(const LocaleScope&) = delete;
  bool Set() const { return set_; }

 private:
  std::string old_;
  bool set_ = false;
};

// An environment variable set, or removed, for the life of the scope.
class EnvScope {
 public:
  EnvScope(const char* name, std::optional<std::string> value);
  ~EnvScope();
  EnvScope(const EnvScope&) = delete;
  EnvScope& operator=(const EnvScope&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The editing keys on for the life of the scope (the editor's --keys editing).
class EditingKeys {
 public:
  EditingKeys();
  ~EditingKeys();
  EditingKeys(const EditingKeys&) = delete;
  EditingKeys& operator=(const EditingKeys&) = delete;
};

// A name for a case of a parameterised test, made from text as typed:
// letters and digits as they are, the other characters by name ("Blank",
// "Minus", "Dollar", ... or "Char" and the code in hexadecimal), "Empty" for
// no text at all.
std::string CaseName(std::string_view text);

}  // namespace harness
