#include "history/CsvFileWriter.h"

#include "common/AppError.h"
#include "common/FileWriteError.h"
#include "history/TextEncoding.h"

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace orvek {

CsvFileWriter::CsvFileWriter(const QString &fileName) : m_file(fileName)
{
    m_buffer.reserve(FlushBytes + 4096);
    // Unbuffered: this class buffers itself, and a write that the disk refuses must fail
    // here, not in commit() (which can report success over a cut file).
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(writeFailureReason(m_file, errno));
}

void CsvFileWriter::addCell(QStringView text, CellText kind)
{
    beginCell();
    const QByteArray bytes = encodeCsvText(text);
    m_buffer.append(bytes.constData(), std::size_t(bytes.size()));
    endCell(kind);
}

char *CsvFileWriter::doubleQuotes(char *textStart, char *end)
{
    const std::size_t quotes = std::size_t(std::count(textStart, end, '"'));
    char *to = end + quotes;
    const char *from = end;
    while (from > textStart) {
        const char c = *--from;
        *--to = c;
        if (c == '"')
            *--to = '"';
    }
    return end + quotes;
}

void CsvFileWriter::flush()
{
    const qint64 size = qint64(m_buffer.size());
    errno = 0;
    if (m_file.write(m_buffer.data(), size) != size)
        fail(writeFailureReason(m_file, errno));
    m_buffer.clear();
}

void CsvFileWriter::syncToDisk()
{
    flush();
    errno = 0;
    if (!m_file.flush())
        fail(writeFailureReason(m_file, errno));
#ifdef Q_OS_UNIX
    errno = 0;
    if (::fdatasync(m_file.handle()) != 0)
        fail(writeFailureReason(m_file, errno));
#endif
}

void CsvFileWriter::commit()
{
    flush();
    errno = 0;
    if (!m_file.commit())
        fail(writeFailureReason(m_file, errno));
}

void CsvFileWriter::fail(const QString &reason)
{
    m_file.cancelWriting();
    throw FileWriteError(QStringLiteral("Nie można zapisać pliku %1.\n%2").arg(shownFilePath(m_file.fileName()), reason),
                         m_file.fileName(), reason);
}

} // namespace orvek
