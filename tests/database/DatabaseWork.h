#pragma once
// The windows' database work runs off the GUI thread and its result comes
// when it has ended: the tests wait for that end.
#include "database/qt/DatabaseActions.h"

#include <QTest>

namespace veltrik::test {

// Handles the GUI thread's events until no database work runs; false when
// it still runs after a minute.
inline bool DatabaseWorkEnded() {
    return QTest::qWaitFor([] { return !ui::DatabaseWorking(); }, 60000);
}

} // namespace veltrik::test
