#pragma once

#include <QSaveFile>
#include <QString>
#include <QStringView>

#ifdef Q_OS_WIN
#include <QStringEncoder>
#endif

namespace orvek {

// Writes one CSV file: each cell as '"' text '"' ';' (an apostrophe added to a text that
// ends with ';'; nothing else changed), CR LF after every line, no byte order mark, in
// the system's ANSI code page on Windows and Windows-1250 elsewhere. The file appears
// only when commit() succeeds (temporary file renamed over the target); every failure
// throws AppError naming the file, and leaves any earlier file of that name in place.
class CsvFileWriter {
public:
    explicit CsvFileWriter(const QString &fileName);

    // The cell's text goes into buffer() between beginCell() and endCell().
    void beginCell()
    {
        m_buffer += QLatin1Char('"');
        m_cellStart = m_buffer.size();
    }
    QString &buffer() { return m_buffer; }
    void endCell()
    {
        if (m_buffer.size() > m_cellStart && m_buffer.back() == u';')
            m_buffer += QLatin1Char('\'');
        m_buffer += QLatin1StringView("\";");
    }
    void addCell(QStringView text)
    {
        beginCell();
        m_buffer += text;
        endCell();
    }
    void endLine()
    {
        m_buffer += QLatin1StringView("\r\n");
        if (m_buffer.size() >= FlushChars)
            flush();
    }

    void commit();

private:
    static constexpr qsizetype FlushChars = 1 << 17;
    void flush();
    [[noreturn]] void fail(const QString &reason);

    QSaveFile m_file;
    QString m_buffer;
    qsizetype m_cellStart = 0;
#ifdef Q_OS_WIN
    QStringEncoder m_encoder{QStringConverter::System};
#endif
};

} // namespace orvek
