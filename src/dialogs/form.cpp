/*
 * Sounds the error beep and returns, with no result.
 */
#include "dialogs/form.h"

#include "core/editor.h"

namespace dialogs {

void FormDialog() { core::ErrorBeep(); }

}  // namespace dialogs
