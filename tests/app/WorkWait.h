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

// ConnectDatabase, through to the end of its attempt (opened or not); false when it did not
// end within the time.
inline bool connectDatabase(TFMain &main, int timeoutMs = 60000)
{
    QSignalSpy ended(&main, &TFMain::connectAttemptEnded);
    main.ConnectDatabase();
    return !ended.isEmpty() || ended.wait(timeoutMs);
}

} // namespace orvek::test
