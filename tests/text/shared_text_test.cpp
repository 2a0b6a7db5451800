#include "text/shared_text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pagewren {
namespace {

// Two buffers as a text that was loaded ("one\ntwo\nthree") and then had its
// middle line changed: the spans pick pieces of both, in any order. Joined,
// or as runs (spans that follow on in one buffer taken as one view).
TEST(SharedTextTest, JoinsTheSpansInOrderAcrossBuffers)
{
    const auto loaded = std::make_shared<const std::string>("one\ntwo\nthree");
    const auto changed = std::make_shared<const std::string>("TWO\r\n\xC3\xA9");
    struct Case {
        const char* name;
        std::vector<SharedText::Span> spans;
        std::string expected;
        std::size_t runs;
    };
    const Case cases[] = {
        {"no spans", {}, "", 0},
        {"untouched lines", {{0, 4, 0}, {4, 4, 0}, {8, 5, 0}}, "one\ntwo\nthree", 1},
        {"a changed middle line", {{0, 4, 0}, {0, 5, 1}, {8, 5, 0}}, "one\nTWO\r\nthree", 3},
        {"lines in another order", {{8, 5, 0}, {4, 4, 0}, {0, 4, 0}}, "threetwo\none\n", 3},
        {"a span of the same buffer that does not follow on",
         {{0, 3, 0}, {8, 5, 0}},
         "onethree",
         2},
        {"empty spans", {{0, 0, 0}, {5, 2, 1}, {13, 0, 0}}, "\xC3\xA9", 3},
    };
    for (const Case& c : cases) {
        SharedText text;
        text.buffers = {loaded, changed};
        text.spans = c.spans;
        EXPECT_EQ(text.join(), c.expected) << c.name;
        EXPECT_EQ(text.size(), c.expected.size()) << c.name;
        const std::vector<std::string_view> runs = text.runs();
        EXPECT_EQ(runs.size(), c.runs) << c.name;
        std::string concatenated;
        for (const std::string_view run : runs)
            concatenated += run;
        EXPECT_EQ(concatenated, c.expected) << c.name;
    }
}

// A copy handed to another owner keeps its bytes when the first owner lets
// go of the buffers or moves on to others.
TEST(SharedTextTest, ACopyOutlivesTheOriginalsBuffers)
{
    SharedText original = SharedText::of("kept\r\nbytes");
    const SharedText copy = original;
    original.buffers.assign(1, std::make_shared<const std::string>("other"));
    original.spans = {{0, 5, 0}};
    EXPECT_EQ(copy.join(), "kept\r\nbytes");
    EXPECT_EQ(original.join(), "other");
    EXPECT_EQ(SharedText::of("").join(), "");
}

} // namespace
} // namespace pagewren
