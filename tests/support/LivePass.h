#pragma once

#include "live/LiveUpdater.h"

#include <QSignalSpy>

namespace orvek::test {

// Waits for the pass that is running (if any) to be applied; true when none is left.
inline bool waitForPass(LiveUpdater &updater, int timeoutMs = 20000)
{
    if (!updater.passRunning())
        return true;
    QSignalSpy ended(&updater, &LiveUpdater::passEnded);
    return ended.wait(timeoutMs);
}

// Runs one pass and waits until its rows are applied; false when none could start.
inline bool runPass(LiveUpdater &updater, int timeoutMs = 20000)
{
    return updater.refresh() && waitForPass(updater, timeoutMs);
}

} // namespace orvek::test
