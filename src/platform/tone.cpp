// The tone, and the start of the speech program that gets it ready.
#include "platform/tone.h"

#include <utility>

namespace platform {

namespace {

// The speech program the editor speaks with, found as the speech command finds it.
constexpr const char* SpeechProgram = "PLAYMODL";

}  // namespace

void Tone::PrepareSpeech() {
  if (preparer_) return;
  if (std::optional<ChildProcess> child = ChildProcess::Start({ProgramToRun(SpeechProgram), "--prepare"})) {
    preparer_.emplace(std::move(*child));
  }
}

void Tone::Tidy() {
  if (preparer_ && preparer_->Ended()) preparer_.reset();
}

bool Tone::Start(int hz) {
  Tidy();
  return link_.Start(hz);
}

}  // namespace platform
