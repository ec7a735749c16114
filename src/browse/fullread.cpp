/*
 * Answers the command with the editor's error beep and nothing else.
 */
#include "browse/fullread.h"

#include "core/editor.h"

namespace browse {

void FullRead() { core::ErrorBeep(); }

}  // namespace browse
