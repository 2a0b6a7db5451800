#include "storage/settings_file.h"

#include "storage/file_error.h"
#include "storage/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace pagewren {
namespace {

constexpr char kCtrlZ = 0x1A;

// Hands out the file's lines one at a time, reading only as far as needed.
// Lines end at LF, CR or CR LF; 0x1A ends the file; past the end every line
// is empty.
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd) {}

    std::string next()
    {
        std::string line;
        while (!ended_) {
            if (pos_ == buffer_.size() && !refill())
                break;
            const char* start = buffer_.data() + pos_;
            const char* stop = start;
            const char* limit = buffer_.data() + buffer_.size();
            while (stop != limit && *stop != '\n' && *stop != '\r' && *stop != kCtrlZ)
                ++stop;
            line.append(start, stop);
            pos_ += static_cast<std::size_t>(stop - start);
            if (stop == limit)
                continue;
            const char end = *stop;
            ++pos_;
            if (end == kCtrlZ) {
                ended_ = true;
            } else if (end == '\r') {
                if (pos_ < buffer_.size() || refill()) {
                    if (buffer_[pos_] == '\n')
                        ++pos_;
                }
            }
            return line;
        }
        return line;
    }

private:
    // Returns false at the end of the file, or once kMostBytesRead have been
    // read. Whatever was consumed is dropped.
    bool refill()
    {
        const std::size_t wanted = std::min(kChunk, kMostBytesRead - readSoFar_);
        if (wanted == 0) {
            buffer_.clear();
            pos_ = 0;
            ended_ = true;
            return false;
        }
        buffer_.resize(wanted);
        for (;;) {
            ssize_t got = ::read(fd_, buffer_.data(), wanted);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                const int error = errno;
                buffer_.clear();
                pos_ = 0;
                ended_ = true;
                throwFileError(error, FileOperation::Read);
            }
            buffer_.resize(static_cast<std::size_t>(got));
            readSoFar_ += buffer_.size();
            pos_ = 0;
            if (got == 0)
                ended_ = true;
            return got > 0;
        }
    }

    static constexpr std::size_t kChunk = 4096;
    // The twelve lines of any file this program wrote fit in a few kB. A
    // link to an endless device or a huge file is read no further than this,
    // so what the lines hold never grows past it either.
    static constexpr std::size_t kMostBytesRead = 64 * 1024;
    int fd_;
    std::size_t readSoFar_ = 0;
    std::string buffer_;
    std::size_t pos_ = 0;
    bool ended_ = false;
};

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 99;
}

// After an open failed with ENOENT: true when the path names nothing at all,
// false for a symbolic link whose destination is missing.
bool isAbsent(const std::string& path)
{
    struct stat entry {};
    return ::lstat(path.c_str(), &entry) != 0 && errno == ENOENT;
}

void appendLine(std::string& text, std::string_view line)
{
    text += line;
    text += "\r\n";
}

} // namespace

std::int32_t parseSettingsInteger(std::string_view line)
{
    if (line.size() > 255)
        return 0;
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
        negative = line[i] == '-';
        ++i;
    }
    int base = 10;
    const std::string_view rest = line.substr(i);
    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
        base = 16;
        i += 1;
    } else if (rest.starts_with("0x") || rest.starts_with("0X")) {
        base = 16;
        i += 2;
    } else if (rest.starts_with('%')) {
        base = 2;
        i += 1;
    } else if (rest.starts_with('&')) {
        base = 8;
        i += 1;
    }
    if (i == line.size())
        return 0;

    // Never more than 255 digits, but the value is capped long before that.
    constexpr std::uint64_t kTooBig = std::uint64_t{1} << 33;
    std::uint64_t value = 0;
    for (; i < line.size(); ++i) {
        const int digit = digitValue(line[i]);
        if (digit >= base)
            return 0;
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (value >= kTooBig)
            return 0;
    }

    if (base == 10) {
        const std::uint64_t limit =
            negative ? std::uint64_t{2147483648u} : std::uint64_t{2147483647u};
        if (value > limit)
            return 0;
    } else if (value > 0xFFFFFFFFu) {
        return 0;
    }
    // Other bases are bit patterns: $FFFFFFFF is -1. Negating in unsigned
    // arithmetic keeps -2147483648 and -$80000000 well defined.
    std::uint32_t bits = static_cast<std::uint32_t>(value);
    if (negative)
        bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
}

std::string trimControlAndSpace(std::string_view text)
{
    auto isTrimmed = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isTrimmed(text[first]))
        ++first;
    while (last > first && isTrimmed(text[last - 1]))
        --last;
    return std::string(text.substr(first, last - first));
}

SettingsFileState readSettings(AppSettings& settings, SettingsTarget& target,
                               const std::string& path)
{
    fileio::OpenResult file = fileio::openForReading(path, fileio::Lock::Exclusive);
    if (file.error == ENOENT && isAbsent(path))
        return SettingsFileState::Missing;
    if (file.error != 0)
        throwFileError(file.error, FileOperation::Read);
    LineReader lines(file.fd.get());

    settings.StartMode = lines.next();

    const std::int32_t width = parseSettingsInteger(lines.next());
    target.setWindowWidth(width);
    settings.WindowWidth = width;

    const std::int32_t height = parseSettingsInteger(lines.next());
    target.setWindowHeight(height);
    settings.WindowHeight = height;

    const ColorValue formColor = parseSettingsInteger(lines.next());
    target.setWindowColor(formColor);
    settings.FormColor = formColor;

    settings.FormColorIndex = parseSettingsInteger(lines.next());

    const ColorValue memoColor = parseSettingsInteger(lines.next());
    target.setEditorColor(memoColor);
    settings.MemoColor = memoColor;

    settings.MemoColorIndex = parseSettingsInteger(lines.next());

    const ColorValue fontColor = parseSettingsInteger(lines.next());
    target.setEditorFontColor(fontColor);
    settings.FontColor = fontColor;

    settings.FontColorIndex = parseSettingsInteger(lines.next());

    const std::int32_t fontSize = parseSettingsInteger(lines.next());
    target.setEditorFontSize(fontSize);
    settings.FontSize = fontSize;

    settings.FontSizeIndex = parseSettingsInteger(lines.next());

    std::string folder = lines.next();
    if (int error = file.fd.close())
        throwFileError(error, FileOperation::Read);
    settings.DiaryFolder = std::move(folder);
    return SettingsFileState::Read;
}

void writeSettings(const AppSettings& settings, const std::string& path)
{
    std::string text;
    text.reserve(256 + settings.StartMode.size() + settings.DiaryFolder.size());
    appendLine(text, trimControlAndSpace(settings.StartMode));
    for (std::int32_t value :
         {settings.WindowWidth, settings.WindowHeight, settings.FormColor, settings.FormColorIndex,
          settings.MemoColor, settings.MemoColorIndex, settings.FontColor, settings.FontColorIndex,
          settings.FontSize, settings.FontSizeIndex}) {
        appendLine(text, std::to_string(value));
    }
    appendLine(text, trimControlAndSpace(settings.DiaryFolder));
    text += "\r\n";
    fileio::replaceFile(path, {text});
}

} // namespace pagewren
