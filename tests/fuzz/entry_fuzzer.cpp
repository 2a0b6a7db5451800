// Loads fuzzed entry files. The repaired text is checked against a reference
// decoder written here from the code point ranges (not from a byte table), a
// save after a load must make the file a fixed point, and no lone CR may
// survive the line-break repair.

#include "storage/entry_store.h"
#include "tests/fuzz/property.h"
#include "tests/fuzz/scratch_folder.h"
#include "tests/support/recording_view.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

using pagewren::fuzzing::fail;
using pagewren::fuzzing::require;

namespace {

// Whether a sequence whose first `taken` bytes of `length` have given the
// high bits `prefix` can still end as a scalar value that needs exactly
// `length` bytes: the smallest and largest values it can reach must overlap
// the allowed range, and it must be able to avoid the surrogates.
bool canStillBeValid(std::uint32_t prefix, int taken, int length)
{
    const int missingBits = 6 * (length - taken);
    const std::uint32_t low = prefix << missingBits;
    const std::uint32_t high = low | ((1u << missingBits) - 1);
    const std::uint32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (high < minimum || low > 0x10FFFF)
        return false;
    return !(low >= 0xD800 && high <= 0xDFFF);
}

// Each maximal piece that cannot be completed becomes one "?"; a piece that
// could still be completed but meets the end of the input is dropped.
std::string referenceRepair(std::string_view bytes)
{
    std::string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        int length = 0;
        std::uint32_t prefix = 0;
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        if ((lead & 0xE0) == 0xC0) {
            length = 2;
            prefix = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            prefix = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            prefix = lead & 0x07;
        }
        if (length == 0 || !canStillBeValid(prefix, 1, length)) {
            out += '?';
            ++i;
            continue;
        }
        int taken = 1;
        while (taken < length && i + static_cast<std::size_t>(taken) < bytes.size()) {
            const auto next =
                static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(taken)]);
            if ((next & 0xC0) != 0x80)
                break;
            const std::uint32_t extended = (prefix << 6) | (next & 0x3Fu);
            if (!canStillBeValid(extended, taken + 1, length))
                break;
            prefix = extended;
            ++taken;
        }
        if (taken == length) {
            out.append(bytes.substr(i, static_cast<std::size_t>(length)));
        } else if (i + static_cast<std::size_t>(taken) == bytes.size()) {
            return out;
        } else {
            out += '?';
        }
        i += static_cast<std::size_t>(taken);
    }
    return out;
}

bool hasLoneCr(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            return true;
    }
    return false;
}

using pagewren::testing::RecordingView;

constexpr pagewren::EntryDate kDay{2024, 10, 5};

std::string loadText(const std::string& folder)
{
    RecordingView view;
    try {
        pagewren::loadEntry(folder, kDay, view);
    } catch (const std::exception&) {
        fail("a regular entry file loads without an error");
    }
    return view.editor;
}

void save(const std::string& folder, const std::string& text)
{
    RecordingView view(text);
    try {
        pagewren::saveEntry(folder, kDay, view);
    } catch (const std::exception&) {
        fail("an entry saves without an error");
    }
}

std::string withoutFinalBreak(std::string text)
{
    if (text.ends_with("\r\n"))
        text.resize(text.size() - 2);
    else if (text.ends_with('\n') || text.ends_with('\r'))
        text.pop_back();
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const std::string repaired = pagewren::decodeUtf8Lossy(bytes);
    require(repaired == referenceRepair(bytes), "UTF-8 repair matches the reference decoder");

    const std::string normalized = pagewren::normalizeLineBreaks(bytes);
    require(!hasLoneCr(normalized), "no lone CR survives");
    std::string expected;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        expected += bytes[i];
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))
            expected += '\n';
    }
    require(normalized == expected, "the repair adds an LF after each lone CR and nothing else");
    require(pagewren::normalizeLineBreaks(normalized) == normalized, "the repair is idempotent");

    // folder + "2024/10-octobar/2024-10-05.txt"
    const std::string folder = pagewren::fuzzing::scratchFolder() + "/";
    const std::string path = pagewren::entryPath(folder, kDay);
    save(folder, ""); // creates the folders
    pagewren::fuzzing::writeWholeFile(path, bytes);

    const std::string loaded = loadText(folder);
    require(loaded == withoutFinalBreak(referenceRepair(bytes)),
            "a load shows the repaired text without its final break");

    save(folder, loaded);
    const std::string firstSave = pagewren::fuzzing::readWholeFile(path);
    require(firstSave == pagewren::normalizeLineBreaks(loaded) + "\r\n",
            "a save writes the text with lone CRs repaired and one CR LF");
    const std::string reloaded = loadText(folder);
    save(folder, reloaded);
    require(pagewren::fuzzing::readWholeFile(path) == firstSave,
            "load, save, load, save is a fixed point");
    return 0;
}
