// playmodl-speech: PLAYMODL's speech program, which PLAYMODL runs in its place.
//   playmodl-speech /V<volume> /R<speed> /S <character>   speaks alone
//   playmodl-speech --serve                               the speech server
//   playmodl-speech --make-speech                         the server's espeak-ng helper
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "speech/programs/alone.h"
#include "speech/programs/complain.h"
#include "speech/programs/switches.h"
#include "speech/protocol/link.h"
#include "speech/server/server.h"
#include "speech/synth/helper.h"

int main(int argc, char** argv) {
  using namespace speech;
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  if (words.size() == 1 && words[0] == "--serve") return server::Serve(protocol::ServerLockFd);
  if (words.size() == 1 && words[0] == synth::EspeakHelper::HelperSwitch) {
    synth::RunHelper(synth::EspeakHelper::HelperFd);
  }
  programs::ParsedSwitches parsed = programs::ParseSwitches(words);
  if (!parsed.Parsed) {
    programs::Complain(parsed.Error + " (usage: PLAYMODL /V<1-100> /R<1-255> /S <character>)");
    return 2;
  }
  std::string formError;
  const std::optional<protocol::SpokenForm> form = programs::AskedForm(formError);
  if (!form) {
    programs::Complain(formError);
    return 2;
  }
  parsed.Parsed->Form = *form;
  return programs::SpeakAlone(*parsed.Parsed);
}
