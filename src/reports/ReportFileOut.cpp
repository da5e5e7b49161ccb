/*
 * Gathers added bytes and writes them out a mebibyte or more at a time, keeping the first failure
 * until commit() throws it.
 */
#include "reports/ReportFileOut.h"

#include "common/FileWriteError.h"

#include <cerrno>

namespace orvek {

namespace {

constexpr qsizetype FlushBytes = 1 << 20;

} // namespace

ReportFileOut::ReportFileOut(const QString &fileName) : m_file(fileName), m_path(fileName)
{
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(QStringLiteral("Nie można utworzyć pliku raportu %1: %2"), errno);
}

void ReportFileOut::add(const char *data, qsizetype length)
{
    if (m_error)
        return;
    m_pending.append(data, length);
    // Counts bytes as they are accepted, before they reach the disk.
    m_size += length;
    if (m_pending.size() >= FlushBytes)
        flush();
}

void ReportFileOut::flush()
{
    if (m_pending.isEmpty() || m_error)
        return;
    // The watcher sees a piece before its write, so also one that then fails.
    if (m_watch)
        m_watch(m_pending);
    // Cleared so that an older error is not taken for this write's; a short write that sets no
    // errno is recorded as EIO.
    errno = 0;
    if (m_file.write(m_pending) != m_pending.size())
        m_error = errno ? errno : EIO;
    m_pending.clear();
}

void ReportFileOut::commit()
{
    flush();
    const QString failed = QStringLiteral("Nie można zapisać pliku raportu %1: %2");
    if (m_error)
        fail(failed, m_error);
    errno = 0;
    if (!m_file.commit())
        fail(failed, errno);
}

void ReportFileOut::fail(const QString &message, int error)
{
    const QString reason = writeFailureReason(m_file, error);
    throw FileWriteError(message.arg(shownFilePath(m_path), reason), m_path, reason);
}

} // namespace orvek
