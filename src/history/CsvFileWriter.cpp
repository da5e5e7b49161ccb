/*
 * Collects CSV bytes in memory and writes them to a temporary file, which is finished in commit().
 * Cells build up in m_buffer, endLine() calls flush() once enough has gathered, and commit()
 * writes the rest. Two kinds of file can stand behind m_file: a QSaveFile, which renames itself
 * over the target, or a plain QFile that keeps its temporary name. Failures here go through
 * fail(), which drops the file and throws.
 */
#include "history/CsvFileWriter.h"

#include "common/AppError.h"
#include "common/FileWriteError.h"
#include "history/TextEncoding.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>


namespace orvek {

namespace {

QFileDevice &chosen(const std::unique_ptr<QSaveFile> &named, const std::unique_ptr<QFile> &unnamed)
{
    if (named)
        return *named;
    return *unnamed;
}

} // namespace

CsvFileWriter::CsvFileWriter(const QString &fileName, Naming naming)
    : m_fileName(fileName),
      m_named(naming == Naming::Named ? std::make_unique<QSaveFile>(fileName) : nullptr),
      m_unnamed(naming == Naming::Unnamed ? std::make_unique<QFile>() : nullptr), m_file(chosen(m_named, m_unnamed))
{
    // Room past the flush size, because endLine() flushes only after a whole line.
    m_buffer.reserve(FlushBytes + 4096);
    // Unbuffered: this class buffers itself, and a write that the disk refuses must fail
    // here, not in commit() (which can report success over a cut file).
    errno = 0;
    if (!(m_named ? m_named->open(QIODevice::WriteOnly | QIODevice::Unbuffered) : openUnnamed()))
        fail(writeFailureReason(m_file, errno));
}

void CsvFileWriter::addCell(QStringView text, CellText kind)
{
    beginCell();
    const QByteArray bytes = encodeCsvText(text);
    m_buffer.append(bytes.constData(), std::size_t(bytes.size()));
    endCell(kind);
}

// Works from the end backwards, so no byte is overwritten before it is moved: `a"b` ends one byte
// later as `a""b`. The caller needs one spare byte for each quotation mark.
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
    // Cleared first, so that the reason is not taken from an older error.
    errno = 0;
    if (m_file.write(m_buffer.data(), size) != size)
        fail(writeFailureReason(m_file, errno));
    m_buffer.clear();
}

bool CsvFileWriter::openUnnamed()
{
    // A new file beside the target, with the permissions a new file gets (as QSaveFile's).
    for (int attempt = 0; attempt < 16; ++attempt) {
        m_unnamed->setFileName(m_fileName + QStringLiteral(".%1~").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        errno = 0;
        if (m_unnamed->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return true;
        // Only a name already in use leads to another try with a new random number.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

CsvFileWriter::~CsvFileWriter()
{
    if (m_unnamed && m_unnamed->isOpen()) // not committed
        m_unnamed->remove();
}

void CsvFileWriter::commit()
{
    flush();
    errno = 0;
    if (m_named ? !m_named->commit() : !m_unnamed->flush())
        fail(writeFailureReason(m_file, errno));
    // The destructor leaves a closed file alone, so the finished file stays.
    if (m_unnamed)
        m_unnamed->close();
}

QString CsvFileWriter::temporaryPath() const
{
    return m_unnamed ? m_unnamed->fileName() : QString();
}

void CsvFileWriter::fail(const QString &reason)
{
    if (m_named)
        m_named->cancelWriting();
    else if (m_unnamed->isOpen())
        m_unnamed->remove();
    throw FileWriteError(QStringLiteral("Nie można zapisać pliku %1.\n%2").arg(shownFilePath(m_fileName), reason),
                         m_fileName, reason);
}

} // namespace orvek
