#pragma once

#include "common/AppError.h"

#include <QString>

class QFileDevice;

namespace orvek {

// An output file that could not be written: the message as the viewer shows it, and the
// file and the system's reason apart (orvek-report words them itself).
class FileWriteError : public AppError {
public:
    FileWriteError(QString message, QString path, QString reason)
        : AppError(std::move(message)), m_path(std::move(path)), m_reason(std::move(reason)) {}
    const QString &path() const { return m_path; }
    const QString &reason() const { return m_reason; }

private:
    QString m_path;
    QString m_reason;
};

// The system's reason for a failed write, e.g. "No space left on device". `errorNumber` is
// errno saved right after the failing call: Qt reports a short write without an error of
// its own ("Unknown error"), while the system call that stopped it left errno set.
QString writeFailureReason(const QFileDevice &file, int errorNumber);

// A file's path as a message names it: native separators; a path of more than 200
// characters loses its middle ("…"), so its file name and what follows stay readable.
QString shownFilePath(const QString &path);

} // namespace orvek
