/*
 * Builds the bytes that, appended to a finished PDF, make viewers open it as one continuous
 * column. The search runs backwards from the end of the file: startxref, the trailer before it,
 * then the catalog that the trailer's /Root names. The catalog is written again under its own
 * object number with the new layout, followed by a one-entry xref section and a trailer. Text
 * searches do all of this, so the file needs a classic trailer and an uncompressed catalog; a
 * missing piece ends in AppError.
 */
#include "reports/PdfOneColumn.h"

#include "common/AppError.h"

#include <QRegularExpression>

namespace orvek {

namespace {

[[noreturn]] void fail(const char *what)
{
    throw AppError(QStringLiteral("Nieprawidłowa struktura dokumentu PDF: %1.")
                       .arg(QString::fromLatin1(what)));
}

// Index just past the ">>" that closes the dictionary opened at `open` ("<<").
qsizetype dictionaryEnd(const QByteArray &pdf, qsizetype open)
{
    // Each bracket pair is consumed whole, so ">>>>" counts as two closings, not three. For
    // "<</A<</B 1>>>>" the depth goes 1, 2, 1, 0, and the end is found at the last pair. -1 means
    // that the text ran out first.
    int depth = 0;
    for (qsizetype i = open; i + 1 < pdf.size(); ++i) {
        if (pdf[i] == '<' && pdf[i + 1] == '<') {
            ++depth;
            ++i;
        } else if (pdf[i] == '>' && pdf[i + 1] == '>') {
            --depth;
            ++i;
            if (depth == 0)
                return i + 1;
        }
    }
    return -1;
}

// Returns the first group of the first match, or an empty array. Latin-1 maps every byte to one
// character and back, so binary bytes survive the round trip.
QByteArray capture(const QByteArray &text, const char *pattern)
{
    const QRegularExpression re(QString::fromLatin1(pattern));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(text));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

} // namespace

QByteArray OneColumnLayoutUpdate(const QByteArray &head, const QByteArray &tail, qint64 fileSize)
{
    const qsizetype startxref = tail.lastIndexOf("startxref");
    if (startxref < 0)
        fail("brak startxref");
    const QByteArray previousXref =
        capture(tail.mid(startxref, 40), "startxref\\s+(\\d+)");
    // Searched backwards from startxref, which gives the newest trailer when the file already
    // carries updates.
    const qsizetype trailer = tail.lastIndexOf("trailer", startxref);
    if (previousXref.isEmpty() || trailer < 0)
        fail("brak trailer");
    const qsizetype trailerOpen = tail.indexOf("<<", trailer);
    const qsizetype trailerClose = trailerOpen < 0 ? -1 : dictionaryEnd(tail, trailerOpen);
    if (trailerClose < 0)
        fail("niepełny trailer");
    const QByteArray trailerDict = tail.mid(trailerOpen, trailerClose - trailerOpen);

    const QByteArray size = capture(trailerDict, "/Size\\s+(\\d+)");
    const QByteArray rootNumber = capture(trailerDict, "/Root\\s+(\\d+)\\s+\\d+\\s+R");
    const QByteArray rootGeneration = capture(trailerDict, "/Root\\s+\\d+\\s+(\\d+)\\s+R");
    if (size.isEmpty() || rootNumber.isEmpty())
        fail("brak /Size lub /Root");
    // /Info and /ID are captured together with their keys, to be repeated word for word in the new
    // trailer. Both may be missing.
    const QByteArray info = capture(trailerDict, "(/Info\\s+\\d+\\s+\\d+\\s+R)");
    const QByteArray id = capture(trailerDict, "(/ID\\s*\\[[^\\]]*\\])");

    // The catalog's current body, the last definition of the root object: near the end,
    // or where the writer put it first.
    const QByteArray header = rootNumber + ' ' + rootGeneration + " obj";
    // Returns false when the object is not in this text, so that the caller can try the other end;
    // a body that is cut off throws. The header must begin a line, since "1 0 obj" is also found
    // inside "11 0 obj".
    auto catalogEntries = [&header](const QByteArray &text, qsizetype before, QByteArray &entries) {
        qsizetype object = text.lastIndexOf(header, before);
        while (object > 0 && text[object - 1] != '\n' && text[object - 1] != '\r')
            object = text.lastIndexOf(header, object - 1);
        if (object < 0)
            return false;
        const qsizetype bodyOpen = text.indexOf("<<", object);
        const qsizetype bodyClose = bodyOpen < 0 ? -1 : dictionaryEnd(text, bodyOpen);
        if (bodyClose < 0)
            fail("niepełny katalog");
        // Drops the outer brackets: "<</A 1>>" is 8 bytes long and leaves the 4 bytes "/A 1".
        entries = text.mid(bodyOpen + 2, bodyClose - bodyOpen - 4);
        return true;
    };
    QByteArray entries;
    if (!catalogEntries(tail, trailer, entries) && !catalogEntries(head, head.size(), entries))
        fail("brak katalogu");
    // The old entry has to go, because a dictionary may hold a key only once.
    static const QRegularExpression oldLayout(QStringLiteral("/PageLayout\\s*/[A-Za-z]+"));
    entries = QString::fromLatin1(entries).remove(oldLayout).toLatin1();

    QByteArray out;
    if (!tail.endsWith('\n'))
        out += '\n';
    // Offsets count from the start of the whole file, including the newline that may have been
    // added: with 1000 bytes and no final newline the object starts at 1001.
    const qint64 objectOffset = fileSize + out.size();
    out += header + "\n<<" + entries + "\n/PageLayout /OneColumn\n>>\nendobj\n";
    const qint64 xrefOffset = fileSize + out.size();
    out += "xref\n" + rootNumber + " 1\n";
    // An xref entry is exactly 20 bytes: 10 digits, a space, 5 digits, then " n" and a two-byte
    // line end. Offset 1001 becomes 0000001001.
    out += QByteArray::number(objectOffset).rightJustified(10, '0') + ' '
        + rootGeneration.rightJustified(5, '0') + " n\r\n";
    // /Size stays as it was, since the update reuses the catalog's number and adds no new object.
    out += "trailer\n<< /Size " + size + " /Root " + rootNumber + ' ' + rootGeneration + " R";
    if (!info.isEmpty())
        out += ' ' + info;
    if (!id.isEmpty())
        out += ' ' + id;
    out += " /Prev " + previousXref + " >>\nstartxref\n" + QByteArray::number(xrefOffset)
        + "\n%%EOF\n";
    return out;
}

QByteArray AppendOneColumnLayout(const QByteArray &pdf)
{
    return pdf + OneColumnLayoutUpdate(pdf, pdf, pdf.size());
}

} // namespace orvek
