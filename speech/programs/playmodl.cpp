// PLAYMODL: speaks one character (or a short text) at a volume and speed, then ends.
//   PLAYMODL /V<volume> /R<speed> /S <character>
//   PLAYMODL --prepare [/V<volume>] [/R<speed>]
//   PLAYMODL --help | --version
// PLAYMODL_SAY names the spoken form (letters, clear, nato).
//
// A small program that starts at once: it hands the request to the user's
// speech server (starting one when there is none) and ends when the server
// says the last sample has been played. When no server answers within
// ReachWithin, or none can be used, it becomes the speech program beside it,
// which speaks by itself; a server that has stopped answering for good is
// replaced. With PLAYMODL_WAV naming a file the sound goes there, and no
// server is used.
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "speech/client/reach.h"
#include "speech/client/requests.h"
#include "speech/programs/complain.h"
#include "speech/programs/switches.h"
#include "speech/protocol/build.h"
#include "speech/protocol/limits.h"
#include "speech/protocol/link.h"

namespace {

using namespace speech;
using programs::Complain;
using protocol::Clock;

constexpr const char* Usage =
    "Usage: PLAYMODL /V<volume> /R<speed> /S <character>\n"
    "       PLAYMODL --prepare [/V<volume>] [/R<speed>]\n"
    "Speaks the character at the volume (1 to 100) and speed (1 to 255, larger is\n"
    "faster), and ends when it has been heard. A whole number of two to five\n"
    "digits after /S is spoken as a number (a position: \"eleven\"), any other\n"
    "word of two to 80 bytes (one argument, blanks and all) as words.\n"
    "\n"
    "  --prepare  makes the speech server ready (started, the sound device open, the\n"
    "             four bases made at the volume and speed, 100 and 25 unless given,\n"
    "             in the form PLAYMODL_SAY names) and ends without a sound; exit\n"
    "             code 1 when there is no sound device\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "\n"
    "With PLAYMODL_WAV=file the sound is written to that WAV file instead.\n"
    "PLAYMODL_SAY=form chooses how letters are said: letters (the default: \"ay\",\n"
    "\"see\", \"gee\", \"tee\"), clear (A \"ah\", C \"see\", G \"geh\", T \"too\", the\n"
    "other letters by the NATO words, the digits by the figure code words:\n"
    "\"bissotwo\") or nato (\"alfa\", \"charlie\", \"golf\", \"tango\").\n";

// A text on standard output, all of it, or a write error on standard error
// (as ls reports one) and exit code 1.
int Print(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  Complain(std::string("write error: ") + std::strerror(errno));
  return 1;
}

// Speaks by itself: becomes the speech program with the same words.
[[noreturn]] void SpeakAlone(const std::string& program, char** argv) {
  argv[0] = const_cast<char*>(client::SpeechProgram);
  execv(program.c_str(), argv);
  Complain("cannot run " + program + ": " + std::strerror(errno));
  std::exit(1);
}

int Prepare(std::span<const std::string_view> words, const std::string& program, protocol::SpokenForm form) {
  const std::optional<programs::Preparing> asked = programs::ParsePrepareSwitches(words);
  if (!asked) {
    Complain("--prepare takes only /V<volume> and /R<speed>");
    return 2;
  }
  const int fd = client::Reach(program, Clock::now() + protocol::PrepareReachWithin);
  if (fd < 0) {
    protocol::Unusable unusable;
    std::string why;
    if (!protocol::Folder(&unusable)) {
      std::setlocale(LC_CTYPE, "");  // for the path
      why = ": " + programs::Shown(unusable.Path) + " " + unusable.Why;
    }
    Complain("no speech server could be started" + why);
    return 1;
  }
  const std::optional<std::string> why = client::Prepare(fd, protocol::Prepare{asked->Volume, asked->Speed, form});
  close(fd);
  if (!why) return 0;
  Complain("no sound device: " + *why);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = Clock::now();
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  if (words.size() == 1 && words[0] == "--help") return Print(Usage);
  if (words.size() == 1 && words[0] == "--version") {
    return Print(std::string("PLAYMODL ") + protocol::ProjectVersion() + "\n");
  }
  const std::string program = client::SpeechProgramPath();
  std::string formError;
  const std::optional<protocol::SpokenForm> form = programs::AskedForm(formError);
  if (!form) {
    Complain(formError);
    return 2;
  }
  if (!words.empty() && words[0] == "--prepare") return Prepare(std::span(words).subspan(1), program, *form);
  programs::ParsedSwitches parsed = programs::ParseSwitches(words);
  if (!parsed.Parsed) {
    Complain(parsed.Error + " (usage: PLAYMODL /V<1-100> /R<1-255> /S <character>; PLAYMODL --help)");
    return 2;
  }
  parsed.Parsed->Form = *form;
  const char* wavPath = std::getenv("PLAYMODL_WAV");
  if (wavPath != nullptr && *wavPath != '\0') SpeakAlone(program, argv);

  const int fd = client::Reach(program, start + protocol::ReachWithin);
  if (fd < 0) SpeakAlone(program, argv);
  const client::Answered answer = client::Speak(fd, *parsed.Parsed);
  close(fd);
  if (answer.Result == client::Outcome::Alone) SpeakAlone(program, argv);
  if (answer.Result == client::Outcome::Failed) Complain(answer.Why);
  return answer.Result == client::Outcome::Spoken ? 0 : 1;
}
