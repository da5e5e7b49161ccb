/*
 * Holds an INI file as two parallel lists, the decoded text of each line and the bytes it was read
 * from, so that changing one setting normally leaves the other lines byte for byte as they were.
 * The typed readers and the writers find their line through the same search, and a number that
 * does not parse gives the caller's default. Writing a value changes memory only; the lines reach
 * a file when they are joined and saved. Whatever inserts or appends a line must do so in both
 * lists at the same index, since joining reads them side by side.
 */
#include "config/IniFile.h"

#include "common/AppError.h"
#include "common/LocaleRules.h"
#include "common/Windows1250.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <cmath>
#include <limits>

namespace orvek {

namespace {

const QByteArray utf8Bom("\xEF\xBB\xBF");

// Whether `bytes` are valid UTF-8 (a leading byte-order mark read as text); the text in
// `text` when asked for.
bool readsAsUtf8(QByteArrayView bytes, QString *text = nullptr)
{
    // Stateless makes a sequence cut off at the end of the bytes an error, not a remainder held
    // for a next call.
    QStringDecoder utf8(QStringConverter::Utf8,
                        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    // The conversion runs here, as the result becomes a QString; hasError() has no answer before
    // that.
    QString decoded = utf8(bytes);
    if (text)
        *text = std::move(decoded);
    return !utf8.hasError();
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimBlanks(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// Section name of a "[name]" line, or nullopt for any other line.
std::optional<QStringView> sectionName(QStringView line)
{
    // Text after the first "]" is ignored, so "[DataBase] x" names DataBase. "[]" gives an empty
    // name, which still starts a section.
    const QStringView trimmed = trimBlanks(line);
    if (!trimmed.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(u']');
    if (close < 0)
        return std::nullopt;
    return trimBlanks(trimmed.sliced(1, close - 1));
}

// Both are views into the parsed line, so they must be copied before that line is replaced.
struct Entry {
    QStringView key;
    QStringView value;
};

// Key and raw value of a "key=value" line; nullopt for comments and other lines.
std::optional<Entry> entryOf(QStringView line)
{
    const QStringView trimmed = trimBlanks(line);
    if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'['))
        return std::nullopt;
    // Only the first "=" separates: "Path=a=b" has the value "a=b". A line that starts with "="
    // has no key.
    const qsizetype equals = trimmed.indexOf(u'=');
    if (equals <= 0)
        return std::nullopt;
    const QStringView key = trimBlanks(trimmed.first(equals));
    if (key.isEmpty())
        return std::nullopt;
    return Entry{key, trimmed.sliced(equals + 1)};
}

bool sameName(QStringView a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString unquoted(QStringView raw)
{
    // Blanks go before the quotes are looked at, so blanks inside quotes stay. One matching pair
    // is removed at most, and the size check keeps a lone quote character as the value.
    QStringView value = trimBlanks(raw);
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            value = value.sliced(1, value.size() - 2);
    }
    return value.toString();
}

std::optional<int> parseHex(QStringView digits)
{
    // Eight digits fill the 32 bits of the result; a longer text is refused even when its first
    // digits are zeros. "10" gives 16 and "FFFFFFFF" gives -1.
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    quint32 result = 0;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        int digit = -1;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        if (digit < 0)
            return std::nullopt;
        result = result * 16 + quint32(digit);
    }
    return int(result); // eight digits wrap into the negative range, as 32-bit text does
}

std::optional<int> parseDecimal(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    // A sign alone is no number, and neither is an empty text.
    if (i == text.size())
        return std::nullopt;
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - u'0');
        // One above the int maximum passes here because -2147483648 needs that magnitude; the
        // positive 2147483648 is refused after the loop. Testing at each digit also keeps the
        // magnitude from overflowing, however long the text is.
        if (magnitude > qint64(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    const qint64 value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

} // namespace

std::optional<IniFile> IniFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got even when reading failed. Without this test a part of the file
    // would pass for the whole, and a later save would drop the rest.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return fromBytes(bytes);
}

IniFile IniFile::fromBytes(const QByteArray &bytes)
{
    IniFile ini;
    QByteArrayView body(bytes);
    if (body.startsWith(utf8Bom)) {
        body = body.sliced(utf8Bom.size());
        ini.m_encoding = Encoding::Utf8WithBom;
        ini.m_startsWithBom = true;
    }
    // A second byte-order mark is text of the first line, as every other byte is.
    QString text;
    // UTF-8 is tried first because its validity can be tested; plain ASCII passes as UTF-8 too. A
    // byte-order mark does not settle the encoding: when the rest fails the test, the file counts
    // as Windows-1250 and still keeps its mark.
    if (!readsAsUtf8(body, &text)) {
        text = decodeWindows1250(body);
        ini.m_encoding = Encoding::Windows1250;
    }

    // New and changed lines take the line end the file already uses.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // In a file with mixed line ends the first one decides.
        if (text[i] == u'\n') {
            ini.m_lineEnd = QStringLiteral("\n");
            break;
        }
        if (text[i] == u'\r') {
            const bool crlf = i + 1 < text.size() && text[i + 1] == u'\n';
            ini.m_lineEnd = crlf ? QStringLiteral("\r\n") : QStringLiteral("\r");
            break;
        }
    }
    // Kept separately because splitting adds no empty line after a final break: the lines alone
    // cannot tell "a" from "a" with a break.
    ini.m_endsWithLineBreak = text.isEmpty() || text.endsWith(u'\n') || text.endsWith(u'\r');

    // Line breaks are the same single bytes in UTF-8 and in Windows-1250, so the text and
    // the bytes split into the same lines.
    const auto splitLines = [](auto whole, auto addLine) {
        qsizetype start = 0;
        const qsizetype n = whole.size();
        while (start < n) {
            qsizetype end = start;
            while (end < n && whole[end] != u'\r' && whole[end] != u'\n')
                ++end;
            qsizetype next = end;
            if (next < n && whole[next] == u'\r' && next + 1 < n && whole[next + 1] == u'\n')
                ++next;
            // Without a final break next is already n, and the cap then gives an empty line end.
            // For "a\r\nb" the calls are (0, 1, 3) and (3, 4, 4).
            addLine(start, end, std::min(next + 1, n));
            start = next + 1;
        }
    };
    splitLines(QStringView(text), [&](qsizetype start, qsizetype end, qsizetype) {
        ini.m_lines.append(text.sliced(start, end - start));
    });
    splitLines(body, [&](qsizetype start, qsizetype end, qsizetype next) {
        ini.m_rawLines.append({body.sliced(start, end - start).toByteArray(),
                               body.sliced(end, next - end).toByteArray(), false});
    });
    if (ini.m_rawLines.size() != ini.m_lines.size()) // cannot happen; then every line is encoded anew
        ini.m_rawLines = QList<RawLine>(ini.m_lines.size());
    return ini;
}

IniFile::Location IniFile::locate(const QString &section, const QString &key) const
{
    // lastEntryLine starts at the section's header and moves on with each entry, not with blank or
    // comment lines. A new key thus goes right after the last entry, before any blank lines that
    // part the section from the next.
    Location where;
    bool inSection = false;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QStringView line(m_lines[i]);
        if (const auto name = sectionName(line)) {
            if (inSection)
                break; // only the first section of that name counts
            inSection = sameName(*name, section);
            if (inSection)
                where.sectionLine = where.lastEntryLine = i;
            continue;
        }
        if (!inSection)
            continue;
        if (const auto entry = entryOf(line)) {
            where.lastEntryLine = i;
            // The first of several equal keys counts. The scan goes on after it, since
            // lastEntryLine still has to reach the end of the section.
            if (where.keyLine < 0 && sameName(entry->key, key))
                where.keyLine = i;
        }
    }
    return where;
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const Location where = locate(section, key);
    if (where.keyLine < 0)
        return std::nullopt;
    // entryOf() has a result here, because locate() sets keyLine only for a line that it parsed as
    // an entry.
    return unquoted(entryOf(m_lines[where.keyLine])->value);
}

std::vector<IniFile::Line> IniFile::sectionsAndKeys() const
{
    // Repeated sections and keys are listed too, unlike in value(). Line numbers count from 1, and
    // entries above the first header carry an empty section name.
    std::vector<Line> lines;
    QString section;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QStringView line(m_lines[i]);
        if (const auto name = sectionName(line)) {
            section = name->toString();
            lines.push_back({i + 1, section, QString(), QString()});
        } else if (const auto entry = entryOf(line)) {
            lines.push_back({i + 1, section, entry->key.toString(), unquoted(entry->value)});
        }
    }
    return lines;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &fallback) const
{
    // The fallback is for a missing key only; a key with nothing after "=" gives the empty text.
    return value(section, key).value_or(fallback);
}

std::optional<int> IniFile::parseInteger(const QString &text)
{
    const QStringView view(text);
    // A bare "0x" is too short for this branch and fails as a decimal at the "x", as does a signed
    // "-0x10".
    if (view.size() > 2 && view[0] == u'0' && (view[1] == u'x' || view[1] == u'X'))
        return parseHex(view.sliced(2));
    return parseDecimal(view);
}

int IniFile::readInteger(const QString &section, const QString &key, int fallback) const
{
    const auto text = value(section, key);
    if (!text)
        return fallback;
    return parseInteger(*text).value_or(fallback);
}

bool IniFile::readBool(const QString &section, const QString &key, bool fallback) const
{
    // Any number but 0 is true; words such as "true" do not parse and give the fallback.
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

float IniFile::readFloat(const QString &section, const QString &key, float fallback) const
{
    const auto text = value(section, key);
    if (!text)
        return fallback;
    return parseFloat(*text).value_or(fallback);
}

std::optional<float> IniFile::parseFloat(const QString &text)
{
    const auto number = LocaleRules::current().parseNumber(text);
    // The range is tested before the cast, as converting a value beyond float's range is
    // undefined.
    if (!number || !std::isfinite(*number) || std::fabs(*number) > std::numeric_limits<float>::max())
        return std::nullopt;
    return float(*number);
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    const Location where = locate(section, key);
    if (where.keyLine >= 0) {
        // The key keeps the letter case it has in the file, but blanks around it and old quotes
        // go: " Port = 5" set to 7 becomes "Port=7".
        const QString storedKey = entryOf(m_lines[where.keyLine])->key.toString();
        m_lines[where.keyLine] = storedKey + u'=' + value;
        // Makes joinedLines() encode the new text instead of repeating the old bytes; the line's
        // own line end stays.
        m_rawLines[where.keyLine].written = true;
        return;
    }
    const QString line = key + u'=' + value;
    if (where.sectionLine >= 0) {
        // In a section without entries lastEntryLine is the header, so the key lands directly
        // below it.
        m_lines.insert(where.lastEntryLine + 1, line);
        m_rawLines.insert(where.lastEntryLine + 1, RawLine());
        return;
    }
    const auto append = [this](const QString &text) {
        m_lines.append(text);
        m_rawLines.append(RawLine());
    };
    // A blank line parts the new section from the text above, unless the file is empty or already
    // ends with one.
    if (!m_lines.isEmpty() && !trimBlanks(m_lines.back()).isEmpty())
        append(QString());
    append(u'[' + section + u']');
    append(line);
    m_endsWithLineBreak = true;
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

QByteArray IniFile::encoded(const QString &text) const
{
    return m_encoding == Encoding::Windows1250 ? encodeWindows1250(text) : text.toUtf8();
}

QByteArray IniFile::toBytes() const
{
    // An untouched line with the bytes C4 85 shows the danger: read as "Ä…" in a Windows-1250
    // file, it would come back as "ą" once the whole file passes as UTF-8.
    QByteArray bytes = joinedLines(false);
    // A Windows-1250 file whose only bytes that UTF-8 cannot read were in a written line
    // would read back as UTF-8, with other texts than before: then it all goes as UTF-8.
    if (m_encoding == Encoding::Windows1250
        && readsAsUtf8(QByteArrayView(bytes).sliced(m_startsWithBom ? utf8Bom.size() : 0)))
        bytes = joinedLines(true);
    return bytes;
}

QByteArray IniFile::joinedLines(bool allAsUtf8) const
{
    // Lines never written go out as the bytes they were read from; every line keeps the
    // line end it was read with.
    QByteArray bytes = m_startsWithBom ? utf8Bom : QByteArray();
    const QByteArray lineEnd = allAsUtf8 ? m_lineEnd.toUtf8() : encoded(m_lineEnd);
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const bool last = i + 1 == m_lines.size();
        const RawLine &raw = m_rawLines[i];
        if (allAsUtf8)
            bytes += m_lines[i].toUtf8();
        else
            bytes += raw.written ? encoded(m_lines[i]) : raw.bytes;
        // A line without its own end is either new or was the last one of a file with no final
        // break. It gets a break when another line now follows, so adding "c=3" after a final
        // "b=2" does not run the two together.
        if (!raw.end.isEmpty())
            bytes += raw.end;
        else if (!last || m_endsWithLineBreak)
            bytes += lineEnd;
    }
    return bytes;
}

void IniFile::save(const QString &path) const
{
    QSaveFile file(path);
    // Normally the bytes go to a temporary file that commit() renames over the path, so a failed
    // write leaves the old file whole. The fallback writes into the file itself where no temporary
    // file can be made beside it, without that protection.
    file.setDirectWriteFallback(true);
    const QByteArray bytes = toBytes();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("Nie można zapisać pliku: ") + path);
}

bool IniFile::createNew(const QString &path, bool ownerOnly) const
{
    QFile file(path);
    const QFile::Permissions permissions = ownerOnly
        ? QFile::ReadOwner | QFile::WriteOwner
        : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
            | QFile::ReadOther | QFile::WriteOther; // narrowed by the umask
    // NewOnly makes the test and the creation one step, so a file that another program creates at
    // the same moment is not overwritten. The permissions go in with the creation, not after it,
    // when the content could already be read.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, permissions)) {
        // An existing file is an expected outcome and is left alone; other failures throw.
        if (file.exists())
            return false;
        throw AppError(QStringLiteral("Nie można utworzyć pliku: ") + path);
    }
    const QByteArray bytes = toBytes();
    // flush() brings out errors of bytes still in the buffer. The partial file is then removed, or
    // the next call would find it and return false as if the file were complete.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.close();
        file.remove();
        throw AppError(QStringLiteral("Nie można zapisać pliku: ") + path);
    }
    return true;
}

} // namespace orvek
