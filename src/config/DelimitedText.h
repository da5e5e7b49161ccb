#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>
#include <vector>

namespace orvek {

// UTF-8 text with a leading byte-order mark skipped; each byte that is not valid UTF-8
// becomes U+FFFD.
QString decodeUtf8Text(QByteArrayView bytes);

// The lines of a text. CR LF, LF and CR each end a line; a line break after the last line
// adds no empty line, an empty line anywhere else is a line.
QList<QStringView> splitLines(QStringView text);

// The ";"-separated fields of one line. A field that begins with a double quote runs to
// the matching closing quote (a doubled quote inside stands for one, ";" inside is kept);
// text after the closing quote, up to the next ";", belongs to the same field. A ";" at
// the end of the line adds one empty field; an empty line has no fields. Blanks are kept.
class LineFields {
public:
    void split(QStringView line);

    qsizetype size() const { return m_fields.size(); }
    QStringView at(qsizetype i) const { return m_fields[i]; }
    const QList<QStringView> &fields() const { return m_fields; }

private:
    QList<QStringView> m_fields; // views into the line or into m_unquoted
    std::vector<QString> m_unquoted;
};

} // namespace orvek
