#pragma once

// UTF-8 checking and repair for loaded entries. Not part of the storage
// interface the windows use. Both functions keep no state between calls and
// may run on any thread.

#include <string>
#include <string_view>

namespace pagewren::utf8 {

// Whether `bytes` is well-formed UTF-8 from start to end (no overlong forms,
// surrogates, values past U+10FFFF or cut-off final sequence).
bool isValid(std::string_view bytes);

// Replaces each invalid sequence with "?" and drops a sequence cut off by the
// end, in place (the text never grows). A byte-order mark is kept.
void repairInPlace(std::string& text);

} // namespace pagewren::utf8
