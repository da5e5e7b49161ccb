#pragma once

#include <QString>
#include <exception>

namespace orvek {

// The one error type for faults that end an operation (database errors, unparsable
// date-times, files that cannot be written). The error guard shows message() in the
// standard error box; nothing is thrown through Qt's event loop.
class AppError : public std::exception {
public:
    explicit AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace orvek
