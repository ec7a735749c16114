/*
 * Plays timed keys against a simulated clock: a poll takes a key only once it is due, while a
 * blocking read moves the clock forward to it.
 */
#include "linescript.h"

#include <algorithm>

namespace script {

pc::ProgramRun ScriptLineConsole::RunProgram(const std::vector<std::string>& argv) {
  if (!CanRun) return {};
  Runs.push_back(argv);
  Now += RunMs;
  // This run is already in Runs, so with FailFrom 1 the first leaves size 1 and succeeds, the
  // second fails.
  if (FailFrom >= 0 && Runs.size() > static_cast<std::size_t>(FailFrom)) return {true, false, FailWhy};
  return {true, true, {}};
}

std::optional<PcKey> ScriptLineConsole::TakeKey() {
  if (Keys.empty() || Keys.front().At > Now) return std::nullopt;
  PcKey key = Keys.front().Key;
  Keys.pop_front();
  return key;
}

PcKey ScriptLineConsole::ReadKey() {
  if (Keys.empty()) throw ScriptEnd{};
  Now = std::max(Now, Keys.front().At);
  PcKey key = Keys.front().Key;
  Keys.pop_front();
  return key;
}

std::vector<std::string> ScriptLineConsole::Spoken() const {
  std::vector<std::string> words;
  for (const auto& argv : Runs) words.push_back(argv.empty() ? std::string() : argv.back());
  return words;
}

}  // namespace script
