#pragma once

#include <QSaveFile>
#include <QString>
#include <QStringView>
#include <string>

namespace orvek {

// Writes one CSV file: each cell as '"' text '"' ';' (an apostrophe added to a text that
// ends with ';'; nothing else changed), CR LF after every line, no byte order mark, texts
// in encodeCsvText's code page. The file appears only when commit() succeeds (temporary
// file renamed over the target); every failure throws AppError naming the file and leaves
// any earlier file of that name as it was.
class CsvFileWriter {
public:
    explicit CsvFileWriter(const QString &fileName);

    void addCell(QStringView text);

    // A cell whose text is appended, already encoded, to buffer() in between.
    void beginCell() { m_cellStart = openCell(m_buffer); }
    std::string &buffer() { return m_buffer; }
    void endCell() { closeCell(m_buffer, m_cellStart); }

    // The same framing for writers of whole lines: openCell returns where the cell's text
    // starts; closeCell ends the cell whose text starts there.
    static std::size_t openCell(std::string &out)
    {
        out += '"';
        return out.size();
    }
    static void closeCell(std::string &out, std::size_t textStart)
    {
        const std::size_t textEnd = out.size();
        out.resize(textStart + cellBytes(textEnd - textStart));
        out.resize(std::size_t(closeCell(out.data() + textStart, out.data() + textEnd) - out.data()));
    }

    // The same into a char buffer with room for cellBytes(the text's most bytes): the cell's
    // text is written from openCell()'s result to `end`; closeCell returns the end of the cell.
    static constexpr std::size_t cellBytes(std::size_t textBytes) { return 2 * textBytes + 6; }
    static char *openCell(char *out)
    {
        *out = '"';
        return out + 1;
    }
    static char *closeCell(char *textStart, char *end)
    {
        if (end > textStart && end[-1] == ';')
            *end++ = '\'';
        *end++ = '"';
        *end++ = ';';
        return end;
    }

    void endLine()
    {
        m_buffer += "\r\n";
        if (m_buffer.size() >= FlushBytes)
            flush();
    }

    void commit();

private:
    static constexpr std::size_t FlushBytes = 1 << 18;
    void flush();
    [[noreturn]] void fail(const QString &reason);

    QSaveFile m_file;
    std::string m_buffer;
    std::size_t m_cellStart = 0;
};

} // namespace orvek
