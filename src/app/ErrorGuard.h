#pragma once

#include <QApplication>
#include <QString>
#include <functional>

namespace orvek {

// The standard error box: critical icon, OK, no owner window.
void ShowErrorBox(const QString &message);
QString ErrorBoxCaption();

// Runs an event handler's work; an error that escapes it is shown in the standard error
// box and the program goes on. Every handler that can fail runs through it.
bool RunGuarded(const std::function<void()> &work);

// The application object: a last guard for anything that still escapes a handler.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace orvek
