#pragma once

#include <QtTest/qtestsystem.h>

/// Runs the event loop until `condition` holds. The limit only ends a failing test, so it is generous enough for a
/// loaded machine under a sanitizer.
template <typename Condition>
[[nodiscard]] bool waitUntil(Condition condition, int limitMs = 60'000)
{
    return QTest::qWaitFor(condition, limitMs);
}
