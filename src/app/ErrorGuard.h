#pragma once

#include <QApplication>
#include <QString>
#include <functional>

namespace orvek {

// The standard error box: critical icon, OK, no owner window.
void ShowErrorBox(const QString &message);
QString ErrorBoxCaption();

// Runs an event handler's work; an error that escapes it is shown in the standard error
// box and the program goes on. Every handler that can fail runs through it: an exception
// must not unwind through Qt's event delivery.
bool RunGuarded(const std::function<void()> &work);

// One that still escapes ends the program: what was thrown goes to standard error
// ("orvek-viewer: ..."), then abort().
void ReportUncaughtErrors();

} // namespace orvek
