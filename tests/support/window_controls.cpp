/*
 * Delegates waiting to QtTest, which keeps processing events between condition checks.
 */
#include "tests/support/window_controls.h"

#include <QTest>

namespace pagewren::testing {

bool eventually(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, kEventuallyTimeoutMs);
}

} // namespace pagewren::testing
