#pragma once

// One document from many days: the entries of a range gathered in date order,
// counted, and written out as plain text or HTML. Plain C++; no Qt. Nothing
// here keeps state between calls, so every function may run on any thread.

#include "storage/entry_index.h"
#include "storage/entry_path.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagewren {

// One day's entry as it goes into a document: its date and its text (valid
// UTF-8, the file's own line breaks, without the file's final break).
struct DatedText {
    EntryDate date;
    std::string text;
};

// What a range holds, shown before anything is written.
struct TextTotals {
    std::size_t days = 0;
    std::size_t words = 0;
    std::size_t characters = 0;
};

// A word is a maximal run of characters that are not white space. White space
// is the ASCII blanks and controls (space, tab, LF, VT, FF, CR) and Unicode's
// spaces: U+0085, U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F,
// U+205F, U+3000. So "well-known" and "12:30" are one word each, and a line of
// punctuation is a word too, which is what a writer counting pages expects.
std::size_t countWords(std::string_view utf8);
// The same for a text in pieces (a word may go on from one piece into the
// next), split between characters.
std::size_t countWords(const std::vector<std::string_view>& pieces);

// Characters as a reader counts them: Unicode code points, without the line
// breaks (a CR LF is not two characters of the text).
std::size_t countCharacters(std::string_view utf8);

TextTotals totalsOf(const std::vector<DatedText>& entries);

// "Monday, 5 October 2026": the heading of a day in every document.
std::string dateHeading(EntryDate date);

// "Diary, 1 January 2026 to 31 December 2026", or "Diary, 5 October 2026"
// for a single day.
std::string documentTitle(EntryDate from, EntryDate to);

// Whether `date` falls on `from`, `to` or between them.
bool dateInRange(EntryDate date, EntryDate from, EntryDate to);

// Adds one day to `totals`.
void addToTotals(TextTotals& totals, const DatedText& entry);

// The entry files from `from` to `to` (both included) under `folder`, oldest
// first, without reading them. Throws FileError("Some folders of the diary
// could not be read") as gatherEntries does.
std::vector<EntryFile> entryFilesInRange(const std::string& folder, EntryDate from, EntryDate to);

// How a day's file is read: readEntryText unless a caller says otherwise.
using EntryReader = std::function<std::optional<std::string>(const std::string& path)>;

// Reads `files` one at a time, in their order, with `read`, and hands each to
// `day`, which may move the text away; it is dropped before the next file is
// read, so only one day is held at a time. A file removed since the listing is
// skipped. `progress`, when given, is called with (files read, files) before
// each read and once at the end. Returns false as soon as `cancel` is set
// (checked before each read). Throws what `read` throws: readEntryText's
// FileError("Unable to open file \"path\"") when a file exists but cannot be
// read.
using DayFunction = std::function<void(DatedText&)>;
using Progress = std::function<void(std::size_t done, std::size_t total)>;
bool readEachEntry(const std::vector<EntryFile>& files, const DayFunction& day,
                   const std::atomic<bool>* cancel = nullptr, const Progress& progress = {},
                   const EntryReader& read = {});

// The entries from `from` to `to` (both included) under `folder`, oldest
// first, read as the editor loads them. `progress`, when given, is called
// with (entries read, entries in the range) before each read and once at the
// end. Returns nothing as soon as `cancel` is set (checked before each read).
// Throws FileError("Unable to open file \"path\"") when an entry of the range
// exists but cannot be read, and FileError("Some folders of the diary could
// not be read") when a folder of the diary's tree could not be listed: a
// document that silently missed days would be taken for the whole diary.
std::optional<std::vector<DatedText>> gatherEntries(const std::string& folder, EntryDate from,
                                                    EntryDate to,
                                                    const std::atomic<bool>* cancel = nullptr,
                                                    const Progress& progress = {});

// The plain-text document: for each entry its heading, a line of "=" as long
// as the heading, an empty line, the text, and an empty line before the next
// day. Every line break, the entries' own LF, CR and CR LF alike, is written
// as CR LF, as the diary's own files are. No entries: an empty document.
// `heading` gives each day's heading (the windows pass one in the user's
// language).
using DateHeading = std::function<std::string(EntryDate)>;
std::string plainTextDocument(const std::vector<DatedText>& entries,
                              const DateHeading& heading = dateHeading);

// The HTML document: one self-contained UTF-8 page that any browser shows
// without the program. `title` heads the page; each entry is a section with
// its heading and its text in a <pre> that keeps the lines and wraps long
// ones. &, <, >, " and ' are escaped everywhere; the text's line breaks are
// written as LF. No entries: the page says so (`noEntries`).
std::string htmlDocument(const std::vector<DatedText>& entries, std::string_view title,
                         const DateHeading& heading = dateHeading,
                         std::string_view noEntries = "No entries.");

// The same documents written a day at a time: each piece goes to `out` as
// soon as it is made, so nothing holds more than the day being written.
// `finish` ends the document; it is called once, after the last day.
using PieceSink = std::function<void(std::string_view)>;

class DocumentMaker {
public:
    virtual ~DocumentMaker() = default;
    virtual void add(const DatedText& entry) = 0;
    virtual void finish() = 0;
};

class PlainTextWriter final : public DocumentMaker {
public:
    explicit PlainTextWriter(PieceSink out, DateHeading heading = dateHeading);
    void add(const DatedText& entry) override;
    void finish() override {}

private:
    PieceSink out_;
    DateHeading heading_;
    bool first_ = true;
};

class HtmlWriter final : public DocumentMaker {
public:
    HtmlWriter(PieceSink out, std::string_view title, DateHeading heading = dateHeading,
               std::string_view noEntries = "No entries.");
    void add(const DatedText& entry) override;
    void finish() override;

private:
    PieceSink out_;
    DateHeading heading_;
    std::string noEntries_;
    std::string buffer_; // the piece being made
    bool empty_ = true;
};

// Writes the document of `files` to `path`, one day at a time: each day is
// read, handed to the maker that `make` builds over the file's writer, and
// dropped before the next is read; the file is replaced as writeDocument
// replaces it once the maker has finished. Returns the days written. When
// none of `files` could be found any more, or `cancel` is set (checked before
// each read), nothing is written and the target stays as it was: 0 and
// nullopt. `progress` and `read` are readEachEntry's. Throws FileError as
// writeDocument and readEntryText do; the target then stays as it was.
using MakerFactory = std::function<std::unique_ptr<DocumentMaker>(const PieceSink& out)>;
std::optional<std::size_t>
exportEntries(const std::string& path, const std::vector<EntryFile>& files,
              const MakerFactory& make, const std::atomic<bool>* cancel = nullptr,
              const Progress& progress = {}, const EntryReader& read = {});

// Writes `document` to `path` with the atomic replace the entries use: the
// file afterwards holds the old bytes or all of the new ones, never a part.
// Throws FileError as fileio::replaceFile does.
void writeDocument(const std::string& path, std::string_view document);

} // namespace pagewren
