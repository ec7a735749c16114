/*
 * Raises the editor's shared quit flag for 1; any other value beeps.
 */
#include "files/save.h"

#include "core/editor.h"

namespace files {

void SaveSequence(std::int16_t quit) {
  if (quit == 1)
    core::QuitFlag = true;
  else
    core::ErrorBeep();
}

}  // namespace files
