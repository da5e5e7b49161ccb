#include "history/CsvFileWriter.h"

#include "common/AppError.h"
#include "history/TextEncoding.h"

#include <QDir>

namespace orvek {

CsvFileWriter::CsvFileWriter(const QString &fileName) : m_file(fileName)
{
    m_buffer.reserve(FlushBytes + 4096);
    if (!m_file.open(QIODevice::WriteOnly))
        fail(m_file.errorString());
}

void CsvFileWriter::addCell(QStringView text)
{
    beginCell();
    const QByteArray bytes = encodeCsvText(text);
    m_buffer.append(bytes.constData(), std::size_t(bytes.size()));
    endCell();
}

void CsvFileWriter::flush()
{
    const qint64 size = qint64(m_buffer.size());
    if (m_file.write(m_buffer.data(), size) != size)
        fail(m_file.errorString());
    m_buffer.clear();
}

void CsvFileWriter::commit()
{
    flush();
    if (!m_file.commit())
        fail(m_file.errorString());
}

void CsvFileWriter::fail(const QString &reason)
{
    m_file.cancelWriting();
    throw AppError(QStringLiteral("Nie można zapisać pliku %1.\n%2")
                       .arg(QDir::toNativeSeparators(m_file.fileName()), reason));
}

} // namespace orvek
