#pragma once

// The viewer's window on a site's table, for the benchmarks that measure it.
#include "SiteTable.h"
#include "TestDatabase.h"
#include "app/TFMain.h"
#include "live/LiveUpdater.h"

#include <QCoreApplication>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace orvek::bench {

inline void WaitUntil(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// The window of the program folder, shown, connected and past its first live pass.
inline std::unique_ptr<TFMain> OpenSiteWindow(const QString &folder)
{
    auto window = std::make_unique<TFMain>(folder);
    window->FormCreate();
    window->show();
    std::optional<bool> opened;
    QObject::connect(window.get(), &TFMain::connectAttemptEnded, window.get(), [&](bool ok) { opened = ok; });
    window->ConnectDatabase();
    WaitUntil([&] { return opened.has_value(); });
    if (!*opened)
        throw std::runtime_error("not connected");
    WaitUntil([&] { return !window->liveUpdater->passRunning(); });
    return window;
}

} // namespace orvek::bench
