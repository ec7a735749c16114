// The form dialog: which of the two file forms a save writes.
#pragma once

namespace dialogs {

// Leaves FormText at exactly "2" (PureForm) or "1" (SelfForm).
void FormDialog();

}  // namespace dialogs
