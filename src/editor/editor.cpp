#include "editor/editor.h"

#include "screen/console.h"

namespace core {

std::array<std::uint8_t, SeqCapacity> SeqBuffer;
std::int16_t CurPos = 0;
std::int32_t EndPos = 1;
std::int16_t LineWidth = 0;
std::string SpeakText;
std::string WidthText;
std::string SpeedText;
std::string VolumeText;
std::string FormText;
bool QuitFlag = false;
bool Unsaved = false;
bool EditingKeys = false;
std::vector<CellChange> CellChanges;

void InitEditor() {
  SeqBuffer.fill(' ');
  CurPos = 0;
  LineWidth = 0;
  WidthText = "4";
  FormText = "1";
  SpeedText = "25";
  VolumeText = "100";
  SpeakText = "0";
  EndPos = 1;
  Unsaved = false;
  CellChanges.clear();
}

// A short tick: the editor's only signal of a refused key or an overwrite.
void ErrorBeep() { screen::Tick(); }

void CapacityWarning() {
  if (CurPos == CapacityWarnPos) ErrorBeep();
}

}  // namespace core
