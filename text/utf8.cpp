#include "text/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace pagewren::utf8 {
namespace {

// Where the run of ASCII bytes that starts at `at` ends. Most diary text is
// ASCII, so whole machine words are tested while they last.
std::size_t endOfAscii(const char* data, std::size_t at, std::size_t size)
{
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    while (size - at >= sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, data + at, sizeof word);
        if ((word & kHighBits) != 0)
            break;
        at += sizeof word;
    }
    while (at < size && static_cast<unsigned char>(data[at]) < 0x80)
        ++at;
    return at;
}

// What a lead byte promises: the length of its sequence and the range its
// second byte must lie in (later bytes are always 80-BF). A length of 0 means
// the byte never starts a sequence.
struct LeadByte {
    std::size_t length = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
};

LeadByte describeLead(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return {2, 0x80, 0xBF};
    if (lead == 0xE0)
        return {3, 0xA0, 0xBF}; // shorter forms of U+0800 and up are overlong
    if (lead == 0xED)
        return {3, 0x80, 0x9F}; // D800-DFFF are surrogates, not characters
    if (lead >= 0xE1 && lead <= 0xEF)
        return {3, 0x80, 0xBF};
    if (lead == 0xF0)
        return {4, 0x90, 0xBF}; // below U+10000 would be overlong
    if (lead >= 0xF1 && lead <= 0xF3)
        return {4, 0x80, 0xBF};
    if (lead == 0xF4)
        return {4, 0x80, 0x8F}; // nothing past U+10FFFF
    return {};
}

// One multi-byte sequence as found at a position of the text.
struct Sequence {
    // The whole sequence when well formed; otherwise the lead byte and the
    // bytes after it that still fitted before the fault.
    std::size_t length = 1;
    bool wellFormed = false;
    bool cutOffByEnd = false; // the text ended while the sequence still fitted
};

Sequence readSequence(const char* data, std::size_t at, std::size_t size)
{
    const LeadByte lead = describeLead(static_cast<unsigned char>(data[at]));
    if (lead.length == 0)
        return {};
    Sequence sequence;
    while (sequence.length < lead.length) {
        if (at + sequence.length == size) {
            sequence.cutOffByEnd = true;
            return sequence;
        }
        const auto next = static_cast<unsigned char>(data[at + sequence.length]);
        const bool second = sequence.length == 1;
        if (next < (second ? lead.secondLow : 0x80) || next > (second ? lead.secondHigh : 0xBF))
            return sequence;
        ++sequence.length;
    }
    sequence.wellFormed = true;
    return sequence;
}

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

void repairInPlace(std::string& text)
{
    // Good bytes move down over the room that replaced sequences free; in a
    // valid text nothing moves and nothing is written.
    char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t read = 0;
    std::size_t write = 0;
    auto keep = [&](std::size_t count) {
        if (write != read)
            std::memmove(data + write, data + read, count);
        write += count;
        read += count;
    };

    while (read < size) {
        keep(endOfAscii(data, read, size) - read);
        if (read == size)
            break;
        const Sequence sequence = readSequence(data, read, size);
        if (sequence.wellFormed) {
            keep(sequence.length);
        } else if (sequence.cutOffByEnd) {
            break; // the rest is the start of a character that never came
        } else {
            data[write++] = '?';
            read += sequence.length;
        }
    }
    text.resize(write);
}

Character characterAt(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return {lead, 1};
    const Sequence sequence = readSequence(text.data(), at, text.size());
    if (sequence.cutOffByEnd)
        return {0, 0};
    if (!sequence.wellFormed)
        return {U'?', sequence.length};
    char32_t value = lead & (0x7F >> sequence.length);
    for (std::size_t i = 1; i < sequence.length; ++i)
        value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    return {value, sequence.length};
}

std::size_t sequenceStart(std::string_view text, std::size_t at)
{
    if (!isContinuation(static_cast<unsigned char>(text[at])))
        return at;
    // A sequence takes at most three continuation bytes after its lead byte,
    // and only from the first byte that does not fit does the next begin.
    for (std::size_t back = 1; back <= 3 && back <= at; ++back) {
        if (isContinuation(static_cast<unsigned char>(text[at - back])))
            continue;
        const Sequence sequence = readSequence(text.data(), at - back, text.size());
        return sequence.length > back ? at - back : at;
    }
    return at;
}

std::string repairedPart(std::string_view text, std::size_t from, std::size_t to)
{
    std::string repaired;
    repaired.reserve(to - from);
    const char* const data = text.data();
    std::size_t at = from;
    while (at < to) {
        const std::size_t ascii = endOfAscii(data, at, to);
        repaired.append(data + at, ascii - at);
        at = ascii;
        if (at == to)
            break;
        const Sequence sequence = readSequence(data, at, text.size());
        if (sequence.cutOffByEnd || at + sequence.length > to)
            break;
        if (sequence.wellFormed)
            repaired.append(data + at, sequence.length);
        else
            repaired += '?';
        at += sequence.length;
    }
    return repaired;
}

} // namespace pagewren::utf8
