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
#include <string_view>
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
    // The same bytes as views into the buffers, neighbouring spans of one
    // buffer taken as one: a text loaded whole and then edited in a few lines
    // is a few runs, which can be written out without joining them first.
    // Valid while this text (or a copy of it) lives.
    std::vector<std::string_view> runs() const;
};

} // namespace pagewren
