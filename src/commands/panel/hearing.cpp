// A cell is said through the same speech program and switches as a typed
// base: one character after /S. Words go as one argument after /S, blanks
// and all, so nothing in them can become a switch of their own.
#include "commands/panel/hearing.h"

#include <string>

#include "commands/panel/basepanel.h"
#include "commands/panel/speech.h"
#include "editor/editor.h"
#include "pc/backend.h"
#include "screen/console.h"
#include "screen/windows.h"

namespace panel {

bool HearingAll() { return SpeakAll && core::SpeakText != "Q"; }

void SayWords(std::string_view words) {
  if (!HearingAll() || words.empty()) return;
  RunSpeech(SpeechArgumentsFor(words.substr(0, MostWords)));
}

void SayBase(std::uint8_t cell) {
  SayWords(cell == ' ' ? std::string("blank") : std::string(1, static_cast<char>(cell)));
}

void SayCell(std::int32_t pos) {
  if (!core::InBuffer(pos)) {
    SayWords("no cell");
    return;
  }
  SayBase(core::SeqBuffer[static_cast<std::size_t>(pos - 1)]);
}

void VoiceNotices() {
  pc::Current().SayNoticesWith(HearingAll() ? SpeechArguments(SpeechCommandFor("")) : std::vector<std::string>());
}

void HearCurrentCell(bool withPosition) {
  if (!HearingAll()) return;
  const std::int32_t pos = core::CurPos;
  OpenBaseWindow();
  ShowBase(core::InBuffer(pos) ? core::SeqBuffer[static_cast<std::size_t>(pos - 1)] : ' ');
  if (withPosition) SayWords(std::to_string(pos));
  SayCell(pos);
  screen::CloseWindow();
}

}  // namespace panel
