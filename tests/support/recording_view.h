#pragma once

// Stands in for the main window as the entry store sees it: an editor that
// holds a text, the save confirmation, and the order of the calls made.

#include "storage/entry_store.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pagewren::testing {

class RecordingView : public EntryView {
public:
    RecordingView() = default;
    explicit RecordingView(std::string text) : editor(std::move(text)) {}

    std::string editor;
    // When set, what textPieces() hands out instead of `editor` whole: each
    // piece a buffer of its own, as an editor that keeps its lines does.
    std::optional<std::vector<std::string>> pieces;
    std::optional<std::string> confirmation;
    // "clear", "hide", "setLoadedText" and "show", in order.
    std::vector<std::string> calls;

    void clearText() override
    {
        calls.push_back("clear");
        editor.clear();
    }
    void setLoadedText(std::string text) override
    {
        calls.push_back("setLoadedText");
        editor = std::move(text);
    }
    std::string text() const override { return editor; }
    SharedText textPieces() const override
    {
        if (!pieces)
            return SharedText::of(editor);
        SharedText shared;
        for (const std::string& piece : *pieces) {
            shared.spans.push_back({0, static_cast<std::uint32_t>(piece.size()),
                                    static_cast<std::uint32_t>(shared.buffers.size())});
            shared.buffers.push_back(std::make_shared<const std::string>(piece));
        }
        return shared;
    }
    void hideSaveConfirmation() override
    {
        calls.push_back("hide");
        confirmation.reset();
    }
    void showSaveConfirmation(const std::string& message) override
    {
        calls.push_back("show");
        confirmation = message;
    }

    // Whether a load put a text into the editor since the calls were cleared.
    bool loaded() const
    {
        for (const std::string& call : calls) {
            if (call == "setLoadedText")
                return true;
        }
        return false;
    }
};

} // namespace pagewren::testing
