#pragma once

#include "history/CellText.h"

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringView>
#include <cstring>
#include <memory>
#include <string>

namespace orvek {

// Writes one CSV file: each cell as '"' text '"' ';', CR LF after every line, no byte order
// mark, texts in encodeCsvText's code page. A text that ends with ';' gets an apostrophe
// after it. An outside text (CellText) has each quotation mark doubled, so it stays one
// cell, and an apostrophe in front when a spreadsheet would take it for a formula (the
// program's own texts hold no quotation marks). The file appears
// only when commit() succeeds (temporary file renamed over the target); every failure
// throws AppError naming the file and leaves any earlier file of that name as it was.
class CsvFileWriter {
public:
    // Named: commit() gives the file its name, durable first (QSaveFile). Unnamed: commit()
    // leaves the complete file under a temporary name beside fileName (temporaryPath()), for
    // the caller to make durable and rename; a failure removes it.
    enum class Naming { Named, Unnamed };
    explicit CsvFileWriter(const QString &fileName, Naming naming = Naming::Named);
    ~CsvFileWriter();
    CsvFileWriter(const CsvFileWriter &) = delete;
    CsvFileWriter &operator=(const CsvFileWriter &) = delete;

    void addCell(QStringView text, CellText kind = CellText::Formatted);

    // A cell whose text is appended, already encoded, to buffer() in between.
    void beginCell() { m_cellStart = openCell(m_buffer); }
    std::string &buffer() { return m_buffer; }
    void endCell(CellText kind = CellText::Formatted) { closeCell(m_buffer, m_cellStart, kind); }

    // The same framing for writers of whole lines: openCell returns where the cell's text
    // starts; closeCell ends the cell whose text starts there.
    static std::size_t openCell(std::string &out)
    {
        out += '"';
        return out.size();
    }
    static void closeCell(std::string &out, std::size_t textStart, CellText kind = CellText::Formatted)
    {
        const std::size_t textEnd = out.size();
        out.resize(textStart + cellBytes(textEnd - textStart));
        out.resize(std::size_t(closeCell(out.data() + textStart, out.data() + textEnd, kind) - out.data()));
    }

    // The same into a char buffer with room for cellBytes(the text's most bytes): the cell's
    // text is written from openCell()'s result to `end`; closeCell returns the end of the cell.
    static constexpr std::size_t cellBytes(std::size_t textBytes) { return 2 * textBytes + 6; }
    static char *openCell(char *out)
    {
        *out = '"';
        return out + 1;
    }
    static char *closeCell(char *textStart, char *end, CellText kind = CellText::Formatted)
    {
        if (end > textStart) {
            const std::size_t length = std::size_t(end - textStart);
            if (kind == CellText::Outside) {
                if (needsFormulaGuard(textStart, length)) {
                    std::memmove(textStart + 1, textStart, length);
                    *textStart = FormulaGuard;
                    ++end;
                }
                if (hasQuote(textStart, end))
                    end = doubleQuotes(textStart, end);
            }
            if (end[-1] == ';')
                *end++ = '\'';
        }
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
    QString temporaryPath() const;

private:
    static bool hasQuote(const char *from, const char *end)
    {
        for (; from < end; ++from)
            if (*from == '"')
                return true;
        return false;
    }
    // Doubles every '"' of the text in place (the room after it is the caller's); returns its end.
    static char *doubleQuotes(char *textStart, char *end);
    static constexpr std::size_t FlushBytes = 1 << 18;
    void flush();
    [[noreturn]] void fail(const QString &reason);
    bool openUnnamed();

    QString m_fileName;
    std::unique_ptr<QSaveFile> m_named;
    std::unique_ptr<QFile> m_unnamed;
    QFileDevice &m_file; // the one of the two
    std::string m_buffer;
    std::size_t m_cellStart = 0;
};

} // namespace orvek
