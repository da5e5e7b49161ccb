#pragma once

#include <QString>

class QFileDevice;

namespace orvek {

// The system's reason for a failed write, e.g. "No space left on device". `errorNumber` is
// errno saved right after the failing call: Qt reports a short write without an error of
// its own ("Unknown error"), while the system call that stopped it left errno set.
QString writeFailureReason(const QFileDevice &file, int errorNumber);

// A file's path as a message names it: native separators; a path of more than 200
// characters loses its middle ("…"), so its file name and what follows stay readable.
QString shownFilePath(const QString &path);

} // namespace orvek
