#pragma once

// Stands in for the main window as the shown day's model sees it, for tests
// of the model without a window.

#include "day/shown_day.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pagewren::testing {

// The editor as the model sees it: a text, its unsaved mark, a cursor and an
// undo list; the rest records what was shown and asked.
class RecordingView final : public ShownDay::View {
public:
    ShownDay* day = nullptr;
    std::string shown;
    bool isUnsaved = false;
    std::int64_t cursorAt = 0;
    std::vector<std::string> undoList;
    QDate calendar;
    QSet<QDate> draftDays;
    ShownDay::Notice notice;
    std::string confirmation;
    std::vector<std::string> asked;
    ShownDay::ChangedOnDiskAnswer changedAnswer = ShownDay::ChangedOnDiskAnswer::Cancel;
    ShownDay::DeletedOnDiskAnswer deletedAnswer = ShownDay::DeletedOnDiskAnswer::KeepDeleted;

    std::string text() override { return shown; }
    pagewren::SharedText snapshot() override { return pagewren::SharedText::of(shown); }
    std::int64_t cursor() const override { return cursorAt; }
    void showText(std::string text, bool unsaved, std::optional<std::int64_t> cursor) override
    {
        shown = std::move(text);
        cursorAt = cursor.value_or(static_cast<std::int64_t>(shown.size()));
        undoList.clear();
        setUnsaved(unsaved);
    }
    void replaceText(const std::string& text) override
    {
        undoList.push_back(shown);
        shown = text;
        edited();
    }
    bool unsaved() const override { return isUnsaved; }
    void markSaved() override { setUnsaved(false); }
    void showDate(const QDate& date) override { calendar = date; }
    void markDraftDays(QSet<QDate> dates) override { draftDays = std::move(dates); }
    void markEntryDays() override {}
    void showNotice(const ShownDay::Notice& shownNotice) override { notice = shownNotice; }
    void showConfirmation(const std::string& message) override { confirmation = message; }
    ShownDay::ChangedOnDiskAnswer askChangedOnDisk(const QString& fileName) override
    {
        asked.push_back("changed " + fileName.toStdString());
        return changedAnswer;
    }
    ShownDay::DeletedOnDiskAnswer askDeletedOnDisk(const QString& fileName) override
    {
        asked.push_back("deleted " + fileName.toStdString());
        return deletedAnswer;
    }
    bool confirmDelete(const QString&) override
    {
        asked.push_back("delete");
        return true;
    }
    void showConflict() override { ++conflictsShown; }
    int conflictsShown = 0;

    // What the user does.
    void type(const std::string& more)
    {
        shown += more;
        cursorAt = static_cast<std::int64_t>(shown.size());
        edited();
    }
    // Undo until the text is the file's again: the editor is unmodified.
    void undoBackTo(const std::string& saved)
    {
        shown = saved;
        undoList.clear();
        if (day)
            day->textEdited();
        setUnsaved(false);
    }
    void undo()
    {
        shown = undoList.back();
        undoList.pop_back();
        edited();
    }

private:
    void edited()
    {
        if (day)
            day->textEdited();
        setUnsaved(true);
    }
    void setUnsaved(bool unsaved)
    {
        if (unsaved == isUnsaved)
            return;
        isUnsaved = unsaved;
        if (day)
            day->unsavedChanged(unsaved);
    }
};

} // namespace pagewren::testing
