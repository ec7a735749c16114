// The form dialog: which of the two file forms a save writes.
#pragma once

namespace dialogs {

void FormDialog();

}  // namespace dialogs
