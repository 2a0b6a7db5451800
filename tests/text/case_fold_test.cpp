/*
 * Checks that folding is idempotent over every code point up to U+10FFFF, then pins a few variant
 * lists and simple pairs.
 */
#include "text/case_fold.h"

#include <gtest/gtest.h>

#include <vector>

namespace pagewren {
namespace {

TEST(CaseFold, FoldingIsStableAndPairsCommonLetters)
{
    for (char32_t c = 0; c < 0x110000; ++c)
        ASSERT_EQ(casefold::fold(casefold::fold(c)), casefold::fold(c))
            << std::hex << static_cast<unsigned>(c);
    // Vectors compare in order, so variants must come in ascending code point order: U+004B,
    // U+006B, then the Kelvin sign U+212A.
    EXPECT_EQ(casefold::caseVariants(U'k'), (std::vector<char32_t>{U'K', U'k', U'\u212A'}));
    EXPECT_EQ(casefold::caseVariants(U'\u03C3'),
              (std::vector<char32_t>{U'\u03A3', U'\u03C2', U'\u03C3'}));
    EXPECT_EQ(casefold::fold(U'\u0130'), U'\u0130');         // dotted capital I has no simple pair
    EXPECT_EQ(casefold::fold(U'\U00010400'), U'\U00010428'); // Deseret
    EXPECT_EQ(casefold::fold(U'\uFF21'), U'\uFF41');         // fullwidth A
}

} // namespace
} // namespace pagewren
