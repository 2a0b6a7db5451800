// Reads fuzzed settings files and checks every value against a second,
// deliberately different reading of the same bytes; then writes the record
// and reads it back.

#include "storage/settings_file.h"
#include "tests/fuzz/property.h"
#include "tests/fuzz/scratch_folder.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using pagewren::fuzzing::fail;
using pagewren::fuzzing::require;

namespace {

using pagewren::AppSettings;

// The twelve lines as the file defines them: cut everything from the first
// 0x1A, then split at LF, CR LF and CR; missing lines are empty.
std::vector<std::string> referenceLines(std::string_view bytes)
{
    // Without a 0x1A, find gives npos and substr keeps the whole input.
    const std::string_view content = bytes.substr(0, bytes.find('\x1a'));
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        if (c != '\r' && c != '\n') {
            current += c;
            continue;
        }
        lines.push_back(current);
        current.clear();
        // A CR LF pair is one break: "640\r\n480" gives two lines, while "640\n\r480" gives three
        // with an empty one between.
        if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
            ++i;
    }
    // The text after the last break counts as a line even when it is empty, so empty input still
    // gives one line.
    lines.push_back(current);
    // This only pads. Lines past the twelfth stay in the vector, but the caller reads indexes 0 to
    // 11 only.
    lines.resize(std::max<std::size_t>(lines.size(), 12));
    return lines;
}

// The integer rule, worked out with std::from_chars instead of a digit loop.
std::int32_t referenceInteger(std::string_view line)
{
    // The length is tested before the blanks are skipped, so 250 spaces and six digits, 256 bytes,
    // read as 0.
    if (line.size() > 255)
        return 0;
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string_view::npos)
        return 0;
    std::string_view rest = line.substr(i);
    bool negative = false;
    // The sign comes before the base prefix: "-$10" is negative with base 16, while "$-10" reaches
    // the second sign test below and gives 0.
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    int base = 10;
    // from_chars does not accept a base prefix itself, so each one is removed here. "0x1F", "$1F"
    // and "x1F" all leave "1F", which is 31; "%101" is 5 and "&17" is 15.
    if (rest.starts_with("0x") || rest.starts_with("0X")) {
        base = 16;
        rest.remove_prefix(2);
    } else if (!rest.empty() &&
               std::string_view("$xX").find(rest.front()) != std::string_view::npos) {
        base = 16;
        rest.remove_prefix(1);
    } else if (rest.starts_with('%')) {
        base = 2;
        rest.remove_prefix(1);
    } else if (rest.starts_with('&')) {
        base = 8;
        rest.remove_prefix(1);
    }
    // A prefix or sign with nothing after it, such as "$" or "-", gives 0, and so does a second
    // sign, as in "--5".
    if (rest.empty() || rest.front() == '-' || rest.front() == '+')
        return 0;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value, base);
    // The digits must reach the end of the line, so "12 " and "12a" are 0 rather than 12. A number
    // too large for 64 bits sets the error and is 0 too.
    if (error != std::errc() || end != rest.data() + rest.size())
        return 0;
    if (base == 10) {
        // The negative side reaches one further: "-2147483648" is kept, "2147483648" becomes 0.
        // The value is negated in 64 bits, where that limit cannot overflow.
        if (value > (negative ? 2147483648ull : 2147483647ull))
            return 0;
        const std::int64_t signedValue =
            negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
        return static_cast<std::int32_t>(signedValue);
    }
    // The other bases may fill all 32 bits, and the pattern is then taken as signed: "$FFFFFFFF"
    // is -1, where the same number in decimal would be 0.
    if (value > 0xFFFFFFFFull)
        return 0;
    // Negation is done modulo 2^32: "-$10" becomes 0xFFFFFFF0, which is -16, and "-$FFFFFFFF"
    // becomes 1. For "-$0" the difference is 2^32 itself, which the cast turns back into 0.
    const std::uint32_t bits = negative ? static_cast<std::uint32_t>(0x100000000ull - value)
                                        : static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>(bits);
}

// Removes every byte up to 32 from both ends, control characters as well as spaces. The unsigned
// cast matters: with a signed char, UTF-8 bytes from 0x80 up would compare as negative and be cut
// off too.
std::string referenceTrim(std::string_view text)
{
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.remove_suffix(1);
    return std::string(text);
}

std::string decimal(std::int32_t value)
{
    // The longest value, -2147483648, takes 11 characters and the terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%ld", static_cast<long>(value));
    return buffer;
}

// Records which value went where, and in which order.
class RecordingTarget : public pagewren::SettingsTarget {
public:
    // One letter per setter, in call order, so a single vector comparison finds a missing,
    // repeated, swapped or misplaced call.
    std::vector<std::pair<char, std::int32_t>> calls;
    void setWindowWidth(std::int32_t v) override { calls.emplace_back('w', v); }
    void setWindowHeight(std::int32_t v) override { calls.emplace_back('h', v); }
    void setWindowColor(pagewren::ColorValue v) override { calls.emplace_back('f', v); }
    void setEditorColor(pagewren::ColorValue v) override { calls.emplace_back('m', v); }
    void setEditorFontColor(pagewren::ColorValue v) override { calls.emplace_back('c', v); }
    void setEditorFontSize(std::int32_t v) override { calls.emplace_back('s', v); }
};

// Starts from a fresh record and leaves the setter calls in `target`. An exception counts as a
// broken property, since any bytes at all must be readable.
AppSettings readFile(const std::string& path, RecordingTarget& target)
{
    AppSettings settings;
    try {
        pagewren::readSettings(settings, target, path);
    } catch (const std::exception&) {
        fail("a regular settings file reads without an error");
    }
    return settings;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string& folder = pagewren::fuzzing::scratchFolder();
    const std::string input = folder + "/input.txt";
    const std::string written = folder + "/written.txt";
    pagewren::fuzzing::writeWholeFile(input, bytes);

    RecordingTarget target;
    const AppSettings read = readFile(input, target);

    const std::vector<std::string> lines = referenceLines(bytes);
    AppSettings expected;
    expected.StartMode = lines[0];
    std::int32_t* const numbers[] = {&expected.WindowWidth, &expected.WindowHeight,
                                     &expected.FormColor,   &expected.FormColorIndex,
                                     &expected.MemoColor,   &expected.MemoColorIndex,
                                     &expected.FontColor,   &expected.FontColorIndex,
                                     &expected.FontSize,    &expected.FontSizeIndex};
    for (std::size_t i = 0; i < 10; ++i)
        *numbers[i] = referenceInteger(lines[i + 1]);
    expected.DiaryFolder = lines[11];
    require(read == expected, "the record holds the reference reading of every line");

    // The four index fields are stored in the record but must not reach the target, so they have
    // no entry here.
    const std::vector<std::pair<char, std::int32_t>> applied = {
        {'w', expected.WindowWidth}, {'h', expected.WindowHeight}, {'f', expected.FormColor},
        {'m', expected.MemoColor},   {'c', expected.FontColor},    {'s', expected.FontSize}};
    require(target.calls == applied, "each applied value is the stored one, in file order");

    // Writing gives the documented bytes, and reading them gives the record
    // with its two texts trimmed.
    try {
        pagewren::writeSettings(read, written);
    } catch (const std::exception&) {
        fail("a record writes without an error");
    }
    // Only the two texts can change on the way through the file; the ten numbers must come back as
    // they are.
    AppSettings trimmed = read;
    trimmed.StartMode = referenceTrim(read.StartMode);
    trimmed.DiaryFolder = referenceTrim(read.DiaryFolder);
    std::string file = trimmed.StartMode + "\r\n";
    // `expected` was found equal to `read` above, so these are also the numbers just written. They
    // appear in plain decimal whatever the input used: "$10" comes out as 16.
    for (std::size_t i = 0; i < 10; ++i)
        file += decimal(*numbers[i]) + "\r\n";
    // The folder line is followed by one empty line, so the file ends in two CR LF pairs.
    file += trimmed.DiaryFolder + "\r\n\r\n";
    require(pagewren::fuzzing::readWholeFile(written) == file,
            "the written file has the documented bytes");

    RecordingTarget again;
    // Neither text can hold a line break or a 0x1A, because both came out of the line split, so
    // each still fills exactly one line when read back.
    require(readFile(written, again) == trimmed, "writing then reading gives the trimmed record");
    return 0;
}
