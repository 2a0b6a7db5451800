#include "storage/utf8.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PAGEWREN_HAVE_X86_VECTORS 1
#endif

namespace pagewren::utf8 {
namespace {

bool eightAsciiBytes(const char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return (word & 0x8080808080808080u) == 0;
}

// The length of a well-formed sequence starting with `lead` and the allowed
// range of its second byte (later bytes are 80-BF); 0 when `lead` never
// starts one.
struct SequenceRule {
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

SequenceRule ruleFor(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return {2, 0x80, 0xBF};
    if (lead == 0xE0)
        return {3, 0xA0, 0xBF}; // no overlong forms
    if (lead == 0xED)
        return {3, 0x80, 0x9F}; // no surrogates
    if (lead >= 0xE1 && lead <= 0xEF)
        return {3, 0x80, 0xBF};
    if (lead == 0xF0)
        return {4, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3)
        return {4, 0x80, 0xBF};
    if (lead == 0xF4)
        return {4, 0x80, 0x8F}; // nothing past U+10FFFF
    return {};
}

#ifdef PAGEWREN_HAVE_X86_VECTORS

// The vector checks classify each byte pair (previous byte, byte) with three
// 16-entry tables looked up by nibble; a bit that survives the AND of all
// three names an error. Continuation bytes that a lead two or three bytes
// back asks for cancel the TWO_CONTS bit. Any bit left over means the text
// is not valid.
namespace lookup {

constexpr std::uint8_t TOO_SHORT = 1 << 0;      // lead not followed by a continuation
constexpr std::uint8_t TOO_LONG = 1 << 1;       // ASCII followed by a continuation
constexpr std::uint8_t OVERLONG_3 = 1 << 2;     // E0 80-9F
constexpr std::uint8_t TOO_LARGE = 1 << 3;      // F4 90-BF, F5-FF
constexpr std::uint8_t SURROGATE = 1 << 4;      // ED A0-BF
constexpr std::uint8_t OVERLONG_2 = 1 << 5;     // C0, C1
constexpr std::uint8_t TOO_LARGE_1000 = 1 << 6; // F5-FF 80-8F
constexpr std::uint8_t OVERLONG_4 = 1 << 6;     // F0 80-8F
constexpr std::uint8_t TWO_CONTS = 1 << 7;      // a continuation after a continuation
constexpr std::uint8_t CARRY = TOO_SHORT | TOO_LONG | TWO_CONTS;
constexpr std::uint8_t BIG = CARRY | TOO_LARGE | TOO_LARGE_1000;
constexpr std::uint8_t CONT = TOO_LONG | OVERLONG_2 | TWO_CONTS;

// By the high nibble of the previous byte.
alignas(16) constexpr std::uint8_t kByte1High[16] = {
    TOO_LONG,  TOO_LONG,  TOO_LONG,  TOO_LONG,  TOO_LONG,  TOO_LONG,  TOO_LONG,  TOO_LONG,
    TWO_CONTS, TWO_CONTS, TWO_CONTS, TWO_CONTS, TOO_SHORT | OVERLONG_2, TOO_SHORT,
    TOO_SHORT | OVERLONG_3 | SURROGATE, TOO_SHORT | TOO_LARGE | TOO_LARGE_1000 | OVERLONG_4};
// By the low nibble of the previous byte.
alignas(16) constexpr std::uint8_t kByte1Low[16] = {
    CARRY | OVERLONG_3 | OVERLONG_2 | OVERLONG_4, CARRY | OVERLONG_2, CARRY, CARRY, CARRY | TOO_LARGE,
    BIG, BIG, BIG, BIG, BIG, BIG, BIG, BIG, BIG | SURROGATE, BIG, BIG};
// By the high nibble of the byte itself.
alignas(16) constexpr std::uint8_t kByte2High[16] = {
    TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT,
    CONT | OVERLONG_3 | TOO_LARGE_1000 | OVERLONG_4, CONT | OVERLONG_3 | TOO_LARGE,
    CONT | SURROGATE | TOO_LARGE, CONT | SURROGATE | TOO_LARGE, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT};

} // namespace lookup

namespace avx2 {

#define PAGEWREN_AVX2 __attribute__((target("avx2")))

PAGEWREN_AVX2 inline __m256i table(const std::uint8_t (&entries)[16])
{
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(entries)));
}

// The 32 bytes ending `n` bytes before the end of `input`, reaching back into
// `previous`.
template <int n>
PAGEWREN_AVX2 inline __m256i shiftedBack(__m256i input, __m256i previous)
{
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(previous, input, 0x21), 16 - n);
}

PAGEWREN_AVX2 inline __m256i blockErrors(__m256i input, __m256i previous)
{
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i prev1 = shiftedBack<1>(input, previous);
    const __m256i byte1High =
        _mm256_shuffle_epi8(table(lookup::kByte1High), _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble));
    const __m256i byte1Low = _mm256_shuffle_epi8(table(lookup::kByte1Low), _mm256_and_si256(prev1, nibble));
    const __m256i byte2High =
        _mm256_shuffle_epi8(table(lookup::kByte2High), _mm256_and_si256(_mm256_srli_epi16(input, 4), nibble));
    const __m256i special = _mm256_and_si256(_mm256_and_si256(byte1High, byte1Low), byte2High);

    // Third and fourth bytes of three- and four-byte sequences must be
    // continuations: flag them with 0x80 to cancel TWO_CONTS.
    const __m256i isThird =
        _mm256_subs_epu8(shiftedBack<2>(input, previous), _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
    const __m256i isFourth =
        _mm256_subs_epu8(shiftedBack<3>(input, previous), _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
    const __m256i mustContinue =
        _mm256_and_si256(_mm256_or_si256(isThird, isFourth), _mm256_set1_epi8(static_cast<char>(0x80)));
    return _mm256_xor_si256(mustContinue, special);
}

// Non-zero where the block ends inside a sequence.
PAGEWREN_AVX2 inline __m256i cutOffAtEnd(__m256i input)
{
    const char f = static_cast<char>(0xFF);
    const __m256i limits = _mm256_setr_epi8(f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f, f,
                                            f, f, f, f, static_cast<char>(0xF0 - 1), static_cast<char>(0xE0 - 1),
                                            static_cast<char>(0xC0 - 1));
    return _mm256_subs_epu8(input, limits);
}

struct Scan {
    __m256i previous;
    __m256i errors;
    __m256i pendingEnd; // a sequence left open at the end of the last block
};

PAGEWREN_AVX2 inline void scanBlock(Scan& scan, __m256i input)
{
    if (_mm256_movemask_epi8(input) == 0) {
        // All ASCII: only a sequence left open by the block before is wrong.
        scan.errors = _mm256_or_si256(scan.errors, scan.pendingEnd);
        scan.pendingEnd = _mm256_setzero_si256();
    } else {
        scan.errors = _mm256_or_si256(scan.errors, blockErrors(input, scan.previous));
        scan.pendingEnd = cutOffAtEnd(input);
    }
    scan.previous = input;
}

PAGEWREN_AVX2 inline __m256i loadAt(const char* bytes)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
}

PAGEWREN_AVX2 bool isValid(const char* data, std::size_t size)
{
    Scan scan{_mm256_setzero_si256(), _mm256_setzero_si256(), _mm256_setzero_si256()};
    std::size_t at = 0;
    for (; at + 128 <= size; at += 128) {
        const __m256i a = loadAt(data + at);
        const __m256i b = loadAt(data + at + 32);
        const __m256i c = loadAt(data + at + 64);
        const __m256i d = loadAt(data + at + 96);
        if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d))) == 0) {
            // 128 ASCII bytes, the usual case in most diaries.
            scan.errors = _mm256_or_si256(scan.errors, scan.pendingEnd);
            scan.pendingEnd = _mm256_setzero_si256();
            scan.previous = d;
        } else {
            scanBlock(scan, a);
            scanBlock(scan, b);
            scanBlock(scan, c);
            scanBlock(scan, d);
        }
        if ((at & 0xFFFF) == 0 && !_mm256_testz_si256(scan.errors, scan.errors))
            return false;
    }
    for (; at + 32 <= size; at += 32)
        scanBlock(scan, loadAt(data + at));
    // The rest padded with zero bytes, which close any open sequence as an
    // error just like the end of the text does.
    alignas(32) char last[32] = {};
    std::memcpy(last, data + at, size - at);
    scanBlock(scan, loadAt(last));
    scan.errors = _mm256_or_si256(scan.errors, scan.pendingEnd);
    return _mm256_testz_si256(scan.errors, scan.errors) != 0;
}

#undef PAGEWREN_AVX2

} // namespace avx2

#endif

bool isValidScalar(std::string_view bytes)
{
    const char* data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t at = 0;
    while (at < size) {
        while (at + 8 <= size && eightAsciiBytes(data + at))
            at += 8;
        if (at == size)
            break;
        const auto lead = static_cast<unsigned char>(data[at]);
        if (lead < 0x80) {
            ++at;
            continue;
        }
        const SequenceRule rule = ruleFor(lead);
        if (rule.length == 0 || at + rule.length > size)
            return false;
        const auto second = static_cast<unsigned char>(data[at + 1]);
        if (second < rule.low || second > rule.high)
            return false;
        for (std::size_t k = 2; k < rule.length; ++k) {
            const auto next = static_cast<unsigned char>(data[at + k]);
            if (next < 0x80 || next > 0xBF)
                return false;
        }
        at += rule.length;
    }
    return true;
}

} // namespace

std::vector<Checker> availableCheckers()
{
    std::vector<Checker> checkers;
#ifdef PAGEWREN_HAVE_X86_VECTORS
    if (__builtin_cpu_supports("avx2"))
        checkers.push_back(Checker::Avx2);
#endif
    checkers.push_back(Checker::Portable);
    return checkers;
}

bool isValidWith(Checker checker, std::string_view bytes)
{
    switch (checker) {
#ifdef PAGEWREN_HAVE_X86_VECTORS
    case Checker::Avx2:
        return avx2::isValid(bytes.data(), bytes.size());
#endif
    default:
        return isValidScalar(bytes);
    }
}

bool isValid(std::string_view bytes)
{
    static const Checker best = availableCheckers().front();
    return isValidWith(best, bytes);
}

void repairInPlace(std::string& text)
{
    if (isValid(text))
        return;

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
        const auto lead = static_cast<unsigned char>(data[read]);
        if (lead < 0x80) {
            std::size_t end = read + 1;
            while (end + 8 <= size && eightAsciiBytes(data + end))
                end += 8;
            while (end < size && static_cast<unsigned char>(data[end]) < 0x80)
                ++end;
            keep(end - read);
            continue;
        }
        const SequenceRule rule = ruleFor(lead);
        std::size_t valid = rule.length == 0 ? 0 : 1;
        while (valid < rule.length) {
            if (read + valid == size) {
                // A sequence cut off by the end of the text is dropped.
                text.resize(write);
                return;
            }
            const auto next = static_cast<unsigned char>(data[read + valid]);
            if (next < (valid == 1 ? rule.low : 0x80) || next > (valid == 1 ? rule.high : 0xBF))
                break;
            ++valid;
        }
        if (rule.length != 0 && valid == rule.length) {
            keep(rule.length);
        } else {
            // One "?" for the lead byte and the continuation bytes that fit it.
            data[write++] = '?';
            read += valid == 0 ? 1 : valid;
        }
    }
    text.resize(write);
}

} // namespace pagewren::utf8
