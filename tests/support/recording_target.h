#pragma once

// Stands in for the main window wherever settings are applied: records each
// call in order, and can be told to fail at one of them.

#include "storage/settings_file.h"

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace pagewren::testing {

struct TargetCall {
    // "width", "height", "windowColor", "editorColor", "fontColor" or "fontSize"
    std::string operation;
    std::int32_t value = 0;
    bool operator==(const TargetCall&) const = default;
};

// How a failing expectation shows a call.
inline void PrintTo(const TargetCall& call, std::ostream* out)
{
    *out << call.operation << "(" << call.value << ")";
}

class RecordingTarget : public SettingsTarget {
public:
    std::vector<TargetCall> calls;
    // The operation that throws instead of being recorded; "" for none.
    std::string failAt;

    void setWindowWidth(std::int32_t v) override { record("width", v); }
    void setWindowHeight(std::int32_t v) override { record("height", v); }
    void setWindowColor(ColorValue v) override { record("windowColor", v); }
    void setEditorColor(ColorValue v) override { record("editorColor", v); }
    void setEditorFontColor(ColorValue v) override { record("fontColor", v); }
    void setEditorFontSize(std::int32_t v) override { record("fontSize", v); }

private:
    void record(const std::string& operation, std::int32_t value)
    {
        if (operation == failAt)
            throw std::runtime_error("target refused " + operation);
        calls.push_back({operation, value});
    }
};

} // namespace pagewren::testing
