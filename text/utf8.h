#pragma once

// UTF-8 repair for loaded entries. Not part of the storage interface the
// windows use. Keeps no state between calls and may run on any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace pagewren::utf8 {

// Replaces each invalid sequence with "?" and drops a sequence cut off by the
// end, in place (the text never grows). A byte-order mark is kept.
void repairInPlace(std::string& text);

// Reading text that has not been repaired, with the same meaning: what each
// position of the bytes would become in the repaired text. A sequence starts
// at a byte below 0x80 or from 0xC0 up, or at a continuation byte (80-BF)
// that no sequence before it takes in.

// The character of `text` that starts at `at` (a sequence start), as
// repairInPlace reads it: its code point and its length in bytes, an invalid
// sequence reading as "?". A length of 0: the text ends inside a sequence that
// could still have been completed.
struct Character {
    char32_t value = 0;
    std::size_t length = 0;
};
Character characterAt(std::string_view text, std::size_t at);

// The start of the sequence that holds the byte at `at` (at most 3 bytes
// before it).
std::size_t sequenceStart(std::string_view text, std::size_t at);

// What repairInPlace makes of the sequences of `text` that start in [from,
// to), `from` being a sequence start; they are read in the whole of `text`,
// so a sequence cut short by the byte at `to` is a "?" as in the whole text.
// A sequence that runs past `to`, or that the end of `text` cuts off, is left
// out.
std::string repairedPart(std::string_view text, std::size_t from, std::size_t to);

} // namespace pagewren::utf8
