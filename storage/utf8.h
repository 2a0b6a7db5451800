#pragma once

// UTF-8 repair for loaded entries. Not part of the storage interface the
// windows use. Keeps no state between calls and may run on any thread.

#include <string>

namespace pagewren::utf8 {

// Replaces each invalid sequence with "?" and drops a sequence cut off by the
// end, in place (the text never grows). A byte-order mark is kept.
void repairInPlace(std::string& text);

} // namespace pagewren::utf8
