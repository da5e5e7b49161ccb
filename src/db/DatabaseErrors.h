#pragma once

// The typed errors of the database layer, for callers that word them their own way.

#include "common/AppError.h"
#include "db/MeasurementColumns.h"

#include <QString>
#include <QStringList>

namespace orvek {

// A statement the server (or the client library) refused, with its own message apart.
class DatabaseError : public AppError {
public:
    explicit DatabaseError(QString serverMessage)
        : AppError(QStringLiteral("Błąd bazy danych:\n") + serverMessage), m_serverMessage(std::move(serverMessage)) {}
    const QString &serverMessage() const { return m_serverMessage; }

private:
    QString m_serverMessage;
};

// A result without some of the measurement columns.
class MissingColumnsError : public AppError {
public:
    explicit MissingColumnsError(QStringList missing)
        : AppError(MissingColumnsMessage(missing)), m_missing(std::move(missing)) {}
    const QStringList &missing() const { return m_missing; }

private:
    QStringList m_missing;
};

// A DT that reads as no date-time (its text as stored; empty for a NULL DT).
class BadDateError : public AppError {
public:
    explicit BadDateError(QString text)
        : AppError(QStringLiteral("Nieprawidłowa data: '%1'").arg(text)), m_text(std::move(text)) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

} // namespace orvek
