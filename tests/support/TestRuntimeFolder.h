#pragma once

#include <QTemporaryDir>
#include <QtGlobal>

namespace orvek::test {

// Gives the test process its own runtime folder, so that the single-instance lock of the
// main windows it creates cannot meet another test or a running viewer.
inline void isolateRuntimeFolder()
{
    static QTemporaryDir folder; // created with owner-only rights, as the runtime folder must be
    qputenv("XDG_RUNTIME_DIR", folder.path().toLocal8Bit());
}

} // namespace orvek::test
