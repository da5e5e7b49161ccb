/*
 * Turns exceptions into text for the user: a guarded handler's error goes to the current prompts,
 * an uncaught one to standard error before the program aborts.
 */
#include "app/ErrorGuard.h"

#include "app/Prompts.h"
#include "common/CaughtError.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace orvek {

QString ErrorBoxCaption()
{
    return QApplication::applicationName();
}

void ShowErrorBox(const QString &message)
{
    Prompts::current().error(message, ErrorBoxCaption());
}

bool RunGuarded(const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (...) {
        ShowErrorBox(CaughtErrorText(std::current_exception()));
    }
    return false;
}

void ReportUncaughtErrors()
{
    std::set_terminate([] {
        // Null when terminate came without an exception, such as from destroying a joinable
        // std::thread; hence the fixed text.
        const std::exception_ptr error = std::current_exception();
        const QString text = error ? CaughtErrorText(error) : QStringLiteral("Nieoczekiwany błąd programu.");
        std::fprintf(stderr, "orvek-viewer: %s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
        std::abort();
    });
}

} // namespace orvek
