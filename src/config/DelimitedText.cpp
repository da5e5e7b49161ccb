/*
 * Cuts the text of a ";"-separated file into lines and fields, copying only fields that begin with
 * a quote. The other results are views, so the decoded text must outlive its lines and fields, and
 * the next split ends the fields of the one before.
 */
#include "config/DelimitedText.h"

namespace orvek {

QString decodeUtf8Text(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    return QString::fromUtf8(bytes);
}

QList<QStringView> splitLines(QStringView text)
{
    QList<QStringView> lines;
    const char16_t *data = text.utf16();
    const qsizetype n = text.size();
    qsizetype start = 0;
    while (start < n) {
        qsizetype end = start;
        while (end < n && data[end] != u'\r' && data[end] != u'\n')
            ++end;
        lines.append(text.sliced(start, end - start));
        // CR LF is one break; without this step the LF would add an empty line.
        if (end + 1 < n && data[end] == u'\r' && data[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

void LineFields::split(QStringView line)
{
    m_fields.clear();
    m_unquoted.clear();
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        if (line[i] != u'"') {
            qsizetype end = line.indexOf(u';', i);
            if (end < 0)
                end = n;
            m_fields.append(line.sliced(i, end - i));
            i = end;
        } else {
            // Needs its own text because the quotes drop out: "a;""b"x becomes a;"bx.
            QString field;
            ++i;
            while (i < n) {
                if (line[i] == u'"') {
                    if (i + 1 < n && line[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i; // closing quote
                    break;
                }
                field += line[i++];
            }
            qsizetype end = line.indexOf(u';', i);
            if (end < 0)
                end = n;
            field += line.sliced(i, end - i);
            i = end;
            // When the vector grows, a moved QString keeps its character buffer, so views taken
            // earlier stay valid.
            m_unquoted.push_back(std::move(field));
            m_fields.append(QStringView(m_unquoted.back()));
        }
        if (i < n) {
            ++i; // the ";"
            // The loop ends here, so "a;" gets its empty second field now.
            if (i == n)
                m_fields.append(QStringView());
        }
    }
}

} // namespace orvek
