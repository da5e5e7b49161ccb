#include "app/ErrorGuard.h"

#include "app/Prompts.h"
#include "common/AppError.h"

#include <exception>

namespace orvek {

QString ErrorBoxCaption()
{
    return QApplication::applicationDisplayName();
}

void ShowErrorBox(const QString &message)
{
    Prompts::current().error(message, ErrorBoxCaption());
}

namespace {

// Shows the error being handled; called from inside a catch block.
void showCurrentError()
{
    try {
        throw;
    } catch (const AppError &error) {
        ShowErrorBox(error.message());
    } catch (const std::exception &error) {
        ShowErrorBox(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowErrorBox(QString());
    }
}

} // namespace

bool RunGuarded(const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (...) {
        showCurrentError();
    }
    return false;
}

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    // Every event passes here: a plain try block, no wrapper object per event.
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showCurrentError();
    }
    return false;
}

} // namespace orvek
