#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace orvek {

// An INI file read and written like the Windows profile functions do: section and key
// names compare case-insensitively, the first occurrence of a section or key wins, blanks
// around a value and one pair of surrounding quotes are dropped, lines starting with ";"
// are comments. Writing changes only the line of the key written and keeps every other
// line, its encoding and its line ends as they were.
class IniFile {
public:
    enum class Encoding { Utf8, Utf8WithBom, Windows1250 };

    IniFile() = default;

    // The file's text, decoded as UTF-8 when its bytes are valid UTF-8, else as
    // Windows-1250; nullopt when it cannot be opened or read.
    static std::optional<IniFile> read(const QString &path);
    static IniFile fromBytes(const QByteArray &bytes);

    // Typed reads; a missing key or a value of the wrong form gives `fallback`.
    std::optional<QString> value(const QString &section, const QString &key) const;
    QString readString(const QString &section, const QString &key, const QString &fallback) const;
    int readInteger(const QString &section, const QString &key, int fallback) const;
    bool readBool(const QString &section, const QString &key, bool fallback) const;
    float readFloat(const QString &section, const QString &key, float fallback) const;

    // Replaces the key's line in place; a missing key goes after the last entry of its
    // section, a missing section is appended at the end.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);

    QByteArray toBytes() const;

    // Writes the whole file; throws AppError naming the file when that fails.
    void save(const QString &path) const;
    // Writes a file that must not exist yet, with the given permissions (owner only for
    // files that hold secrets); returns false when it exists already, throws AppError
    // when it cannot be created.
    bool createNew(const QString &path, bool ownerOnly) const;

    static std::optional<int> parseInteger(const QString &text);
    // A decimal number with the locale's separator that a 32-bit float holds.
    static std::optional<float> parseFloat(const QString &text);

    // A line that opens a section or holds a key, as read, in file order (every one, also
    // those that a first occurrence hides).
    struct Line {
        qsizetype number = 0; // from 1
        QString section;      // the section it opens or lies in; empty before the first one
        QString key;          // empty on a section line
        QString value;        // as value() gives it
        bool opensSection() const { return key.isEmpty(); }
    };
    std::vector<Line> sectionsAndKeys() const;

private:
    struct Location {
        qsizetype sectionLine = -1; // -1: no such section
        qsizetype keyLine = -1;     // -1: no such key in it
        qsizetype lastEntryLine = -1;
    };
    Location locate(const QString &section, const QString &key) const;

    QByteArray encoded(const QString &text) const;
    QByteArray joinedLines(bool allAsUtf8) const;

    QStringList m_lines;
    // Per line of m_lines: its bytes and line end as read. A line end is empty for a new
    // line and for a last line without one (m_lineEnd where another line follows).
    struct RawLine {
        QByteArray bytes;
        QByteArray end;
        bool written = true; // new or changed: encoded from m_lines
    };
    QList<RawLine> m_rawLines;
    QString m_lineEnd = QStringLiteral("\r\n");
    bool m_endsWithLineBreak = true;
    Encoding m_encoding = Encoding::Utf8;
    bool m_startsWithBom = false; // kept also when the rest turns out to be Windows-1250
};

} // namespace orvek
