#pragma once

// A text held as ranges of immutable byte buffers that several owners share,
// so that a large text can be handed to another thread without copying its
// bytes: the receiver joins the ranges when it needs them in one piece.
// Plain C++; no Qt.
//
// Threading: a SharedText is a value; copies may live on different threads.
// The buffers are never changed once they are in one, so reading them from
// several threads at once is safe.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pagewren {

struct SharedText {
    // `length` bytes of buffers[buffer] from `offset` on.
    struct Span {
        std::uint64_t offset = 0;
        std::uint32_t length = 0;
        std::uint32_t buffer = 0;
    };

    std::vector<std::shared_ptr<const std::string>> buffers;
    std::vector<Span> spans;

    // A text of one buffer holding all of `text`; takes it without copying.
    static SharedText of(std::string text);

    std::size_t size() const;
    // The spans' bytes in order, in one string.
    std::string join() const;
};

} // namespace pagewren
