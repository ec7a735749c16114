// A line console played from a script: keys that arrive at set times on a
// clock of its own, which program runs and pauses move on without sleeping;
// what is written is kept, a marked stretch shown in brackets.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "pc/lineconsole.h"
#include "script.h"

namespace script {

class ScriptLineConsole final : public pc::LineConsole {
 public:
  struct TimedKey {
    std::int64_t At;  // ms on the console's clock
    PcKey Key;
  };

  void Write(std::string_view text) override { Output += text; }
  void Mark(bool on) override { Output += on ? '[' : ']'; }
  pc::ProgramRun RunProgram(const std::vector<std::string>& argv) override;
  void Sleep(int ms) override { Now += ms; }
  std::optional<PcKey> TakeKey() override;
  PcKey ReadKey() override;  // throws ScriptEnd when no key is left

  // The word after /S of every run, in order.
  std::vector<std::string> Spoken() const;

  std::deque<TimedKey> Keys;
  std::int64_t Now = 0;
  int RunMs = 250;       // how long each run of a program takes
  bool CanRun = true;    // false: no program can be started
  int FailFrom = -1;     // from this run on (0-based), each run fails, with FailWhy
  std::string FailWhy = "PLAYMODL: no sound device";
  std::vector<std::vector<std::string>> Runs;
  std::string Output;
};

}  // namespace script
