/*
 * Prepares the reason and the path for file error messages. Qt's specific error text is preferred,
 * then the system text for the saved errno, then whatever Qt has.
 */
#include "common/FileWriteError.h"

#include <QDir>
#include <QFileDevice>

namespace orvek {

QString writeFailureReason(const QFileDevice &file, int errorNumber)
{
    if (file.error() != QFileDevice::NoError && !file.errorString().isEmpty()
        && file.errorString() != QLatin1String("Unknown error"))
        return file.errorString();
    if (errorNumber != 0)
        return qt_error_string(errorNumber);
    return file.errorString();
}

QString shownFilePath(const QString &path)
{
    constexpr qsizetype Limit = 200;
    const QString native = QDir::toNativeSeparators(path);
    if (native.size() <= Limit)
        return native;
    // Neither end splits a surrogate pair.
    qsizetype head = Limit / 2 - 1;
    // 99 characters, the ellipsis and these 100 make 200; a cut inside a pair drops one more.
    qsizetype tail = Limit / 2;
    if (native[head - 1].isHighSurrogate())
        --head;
    if (native[native.size() - tail].isLowSurrogate())
        --tail;
    return native.first(head) + QChar(0x2026) + native.last(tail);
}

} // namespace orvek
