/*
 * Builds a text from spans over shared buffers and reads it back. runs() merges touching spans
 * into views, and join() copies those views into one string, reserving size() bytes first.
 */
#include "text/shared_text.h"

#include <algorithm>

namespace pagewren {

SharedText SharedText::of(std::string text)
{
    SharedText shared;
    // Read before the move below, which leaves text without a known content.
    const std::size_t size = text.size();
    shared.buffers.push_back(std::make_shared<const std::string>(std::move(text)));
    // A span's length has 32 bits: a larger text takes several.
    constexpr std::size_t kLongestSpan = UINT32_MAX;
    // An empty text gets its buffer but no span, so size() is 0 and runs() is empty.
    for (std::size_t at = 0; at < size; at += kLongestSpan)
        shared.spans.push_back(
            {at, static_cast<std::uint32_t>(std::min(kLongestSpan, size - at)), 0});
    return shared;
}

std::size_t SharedText::size() const
{
    std::size_t total = 0;
    for (const Span& span : spans)
        total += span.length;
    return total;
}

std::vector<std::string_view> SharedText::runs() const
{
    std::vector<std::string_view> result;
    // Neighbouring spans of one buffer are usually contiguous (the lines of
    // a loaded text): each such run is one view.
    std::size_t at = 0;
    while (at < spans.size()) {
        const Span& first = spans[at];
        // The 64-bit offset keeps this sum from wrapping at 32 bits.
        std::uint64_t end = first.offset + first.length;
        std::size_t next = at + 1;
        // Spans {0, 5}, {5, 3} and {20, 4} of one buffer give two views, of 8 and 4 bytes.
        while (next < spans.size() && spans[next].buffer == first.buffer &&
               spans[next].offset == end) {
            end += spans[next].length;
            ++next;
        }
        result.emplace_back(std::string_view(*buffers[first.buffer])
                                .substr(static_cast<std::size_t>(first.offset),
                                        static_cast<std::size_t>(end - first.offset)));
        at = next;
    }
    return result;
}

std::string SharedText::join() const
{
    std::string text;
    text.reserve(size());
    for (const std::string_view run : runs())
        text.append(run);
    return text;
}

} // namespace pagewren
