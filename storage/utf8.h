#pragma once

// UTF-8 checking and repair for loaded entries. Not part of the storage
// interface the windows use.

#include <string>
#include <string_view>
#include <vector>

namespace pagewren::utf8 {

// Whether `bytes` is well-formed UTF-8 from start to end (no overlong forms,
// surrogates, values past U+10FFFF or cut-off final sequence). Every load
// checks the whole file, so this uses AVX2 where the processor has it.
bool isValid(std::string_view bytes);

// The ways isValid can check, and those this processor runs, best first
// (isValid uses the first). Tests run each of them.
enum class Checker { Avx2, Portable };
std::vector<Checker> availableCheckers();
bool isValidWith(Checker checker, std::string_view bytes);

// Replaces each invalid sequence with "?" and drops a sequence cut off by the
// end, in place (the text never grows).
void repairInPlace(std::string& text);

} // namespace pagewren::utf8
