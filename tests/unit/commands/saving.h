// What the tests of saving share: the worked example (ACGTAC at four bases a
// line) in both file forms and as keys, and the keys of a save.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"

namespace saving {

// Bytes written as hexadecimal pairs, blanks between them ignored.
inline std::string Hex(std::string_view pairs) {
  std::string out;
  std::istringstream in{std::string(pairs)};
  std::string pair;
  while (in >> pair) out += static_cast<char>(std::stoi(pair, nullptr, 16));
  return out;
}

inline const std::string WorkedPure = Hex("41 43 47 54 0D 0A 41 43 20");
inline const std::string WorkedSelf = Hex(
    "3E 73 65 71 2E 74 78 74 0D 0A 20 20 20 20 31 20 41 43 47 54 0D 0A 20 20 20 20 35 20 41 43 20");

// A folder of the test's own, made the current folder while it lives.
struct Scratch : harness::Scratch {
  Scratch() : harness::Scratch("save") {}
};

// The bases of the worked example, with LineWidth 4.
inline std::vector<pc::PcKey> WorkedStart() {
  return script::Script({harness::Answers({"Q", "4", "", ""}), script::TypeText("ACGTAC")});
}

// A save under a name, with the key that answers "Press Key ...".
inline std::vector<pc::PcKey> SaveAs(const std::string& name, pc::PcKey answer = script::Ch(' ')) {
  return script::Script({{script::Alt('s')}, script::TypeText(name), {script::KeyEnter, answer}});
}
// The same with save and quit.
inline std::vector<pc::PcKey> SaveQuit(const std::string& name, pc::PcKey answer = script::Ch(' ')) {
  return script::Script({{script::KeyEsc}, script::TypeText(name), {script::KeyEnter, answer}});
}

inline std::vector<pc::PcKey> ChooseForm(const std::string& answer) {
  return script::Script({{script::Alt('f')}, script::TypeText(answer), {script::KeyEnter}});
}

}  // namespace saving
