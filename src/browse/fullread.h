// FullRead: the sequence listed twelve cells a page, and single cells replaced by number.
#pragma once

namespace browse {

void FullRead();

}  // namespace browse
