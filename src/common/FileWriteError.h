#pragma once

#include <QString>

class QFileDevice;

namespace orvek {

// The system's reason for a failed write, e.g. "No space left on device". `errorNumber` is
// errno saved right after the failing call: Qt reports a short write without an error of
// its own ("Unknown error"), while the system call that stopped it left errno set.
QString writeFailureReason(const QFileDevice &file, int errorNumber);

} // namespace orvek
