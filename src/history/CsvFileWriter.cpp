#include "history/CsvFileWriter.h"

#include "common/AppError.h"
#include "common/Windows1250.h"

#include <QDir>

namespace orvek {

namespace {

#ifndef Q_OS_WIN
bool isAscii(QStringView text)
{
    char16_t any = 0;
    for (const QChar c : text)
        any |= c.unicode();
    return any < 0x80;
}
#endif

} // namespace

CsvFileWriter::CsvFileWriter(const QString &fileName) : m_file(fileName)
{
    m_buffer.reserve(FlushChars + 4096);
    if (!m_file.open(QIODevice::WriteOnly))
        fail(m_file.errorString());
}

void CsvFileWriter::flush()
{
#ifdef Q_OS_WIN
    const QByteArray bytes = m_encoder.encode(m_buffer);
#else
    const QByteArray bytes = isAscii(m_buffer) ? QStringView(m_buffer).toLatin1() : encodeWindows1250(m_buffer);
#endif
    m_buffer.resize(0);
    if (m_file.write(bytes) != bytes.size())
        fail(m_file.errorString());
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
