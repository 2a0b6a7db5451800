/*
 * Finds the case folding of characters in kFoldRuns, a table sorted by first, in which a run
 * shifts every step-th character from first to last by delta. foldNonAscii searches it for the one
 * run that could hold a character, and caseVariants walks the whole table backwards from the
 * folded form.
 */
#include "text/case_fold.h"

#include <algorithm>

namespace pagewren::casefold {

char32_t foldNonAscii(char32_t c)
{
    const FoldRun* end = kFoldRuns + kFoldRunCount;
    // The last run starting at or before c.
    const FoldRun* run = std::upper_bound(
        kFoldRuns, end, c, [](char32_t value, const FoldRun& r) { return value < r.first; });
    // c lies before the first run; stepping back would leave the table.
    if (run == kFoldRuns)
        return c;
    --run;
    // With first 100 and step 2, 102 belongs to the run and 101 is returned unchanged.
    if (c > run->last || (c - run->first) % static_cast<char32_t>(run->step) != 0)
        return c;
    return static_cast<char32_t>(static_cast<std::int32_t>(c) + run->delta);
}

std::vector<char32_t> caseVariants(char32_t c)
{
    const char32_t folded = fold(c);
    std::vector<char32_t> variants{folded};
    for (std::size_t i = 0; i < kFoldRunCount; ++i) {
        const FoldRun& run = kFoldRuns[i];
        // Undoing delta gives the one character this run could fold to folded; it counts if it
        // lies on the run's steps.
        const auto source = static_cast<char32_t>(static_cast<std::int32_t>(folded) - run.delta);
        if (source < run.first || source > run.last ||
            (source - run.first) % static_cast<char32_t>(run.step) != 0)
            continue;
        variants.push_back(source);
    }
    std::sort(variants.begin(), variants.end());
    variants.erase(std::unique(variants.begin(), variants.end()), variants.end());
    return variants;
}

} // namespace pagewren::casefold
