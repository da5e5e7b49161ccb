#pragma once

#include "app/BackgroundTask.h"
#include "app/TFMain.h"

#include <QSignalSpy>

namespace orvek::test {

// Waits until the window's background work (fetch, CSV, report) has ended and its result
// is shown; true when none is left.
inline bool waitForWork(TFMain &main, int timeoutMs = 60000)
{
    if (!main.workRunning())
        return true;
    QSignalSpy ended(main.backgroundTask(), &BackgroundTask::ended);
    return ended.wait(timeoutMs);
}

} // namespace orvek::test
