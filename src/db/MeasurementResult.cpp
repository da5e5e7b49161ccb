/*
 * Turns the current row of an executed statement into MeasurementRow or PeriodRowFields. The
 * constructor matches result columns to slots by name, decides for each slot whether it is fetched
 * as text, double or MYSQL_TIME, and binds the slots' memory to the statement. Each fetch() then
 * overwrites that memory, and row() or periodFields() converts what lies there, so a fetch() that
 * returned true must come before either. Views handed out point into the slots and go stale with
 * the next fetch(). The statement is held by reference and must outlive the object.
 */
#include "db/MeasurementResult.h"

#include "common/AppError.h"
#include "common/NaiveDateTime.h"
#include "db/TableNumbers.h"

#include <QDate>
#include <QTime>
#include <cstring>

namespace orvek {

namespace {

// Caps only the starting size of a text buffer, so a column declared with a huge length does not
// reserve it up front; fetch() enlarges the buffer when a value needs more.
constexpr unsigned long FirstBufferLimit = 1024;

// A type not listed here counts as a text source, so its numbers are parsed by the locale's rules
// instead of the server's format.
bool isNumericType(enum_field_types type)
{
    switch (type) {
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    case MYSQL_TYPE_YEAR:
        return true;
    default:
        return false;
    }
}

// Numbers the server sends in binary form. A DECIMAL comes as text, and the client
// library turns it into a double with strtod, which follows the C library's locale.
bool isBinaryNumberType(enum_field_types type)
{
    return type != MYSQL_TYPE_DECIMAL && type != MYSQL_TYPE_NEWDECIMAL && isNumericType(type);
}

// A DT column of another type, such as VARCHAR, is fetched as text and parsed by the locale's
// rules.
bool isDateTimeType(enum_field_types type)
{
    return type == MYSQL_TYPE_DATETIME || type == MYSQL_TYPE_TIMESTAMP || type == MYSQL_TYPE_DATE
        || type == MYSQL_TYPE_DATETIME2 || type == MYSQL_TYPE_TIMESTAMP2 || type == MYSQL_TYPE_NEWDATE;
}

// MySQL can store zero and partial dates such as 0000-00-00 or 2024-00-10, and these must be
// caught before secondsOf() or makeNaive() sees them. The QDate check adds the length of the
// month, so 30 February fails too.
bool validDate(const MYSQL_TIME &t)
{
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 && t.hour < 24 && t.minute < 60
        && t.second < 60 && QDate::isValid(int(t.year), int(t.month), int(t.day));
}

// Seconds of the naive calendar (days from 1970-01-01, proleptic Gregorian).
NaiveSeconds secondsOf(const MYSQL_TIME &t)
{
    long long y = t.year;
    const unsigned m = t.month;
    // January and February count as months of the previous year, which puts the leap day at the
    // end of the counted year. For 1970-01-01 that gives y = 1969, era 4, yoe 369, doy 306 and doe
    // 135080; 4 * 146097 + 135080 - 719468 = 0 days.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + t.day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long long days = era * 146097 + doe - 719468;
    return days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

// Prints the fields unchecked, so a date that fails validDate() can still be shown or reported,
// for example as 0000-00-00 00:00:00.
QString rawDateTimeText(const MYSQL_TIME &t)
{
    return QString::asprintf("%04u-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour, t.minute,
                             t.second);
}

[[noreturn]] void throwBadDate(const QString &text)
{
    throw BadDateError(text);
}

} // namespace


// The statement must already be executed, since the column types and names come from its result
// metadata.
MeasurementResult::MeasurementResult(Statement &statement, Purpose purpose, Leading leading)
    : m_statement(statement)
{
    MYSQL_STMT *stmt = statement.handle();
    const ResultHandle meta(mysql_stmt_result_metadata(stmt));
    if (!meta)
        statement.fail();
    const unsigned int count = mysql_num_fields(meta.get());
    const MYSQL_FIELD *fields = mysql_fetch_fields(meta.get());
    MYSQL_BIND skipped{};
    skipped.buffer_type = MYSQL_TYPE_NULL;
    skipped.flags = MADB_BIND_DUMMY; // the client steps over columns nobody reads
    m_binds.assign(count, skipped);
    QStringList names;
    // The leading column is left out, so its name can neither satisfy the check for missing
    // columns nor claim a slot below.
    for (unsigned int f = leading == Leading::None ? 0 : 1; f < count; ++f)
        names << QString::fromUtf8(fields[f].name, qsizetype(fields[f].name_length));
    if (const QStringList missing = MissingMeasurementColumns(names); !missing.isEmpty())
        throw MissingColumnsError(missing);
    for (unsigned int f = leading == Leading::None ? 0 : 1; f < count; ++f) {
        for (int c = 0; c < MeasurementColumnCount; ++c) {
            Slot &s = m_slots[c];
            // Names match without regard to case, and the first column of a name wins; a repeated
            // one stays a skipped column.
            if (s.field >= 0 || qstricmp(fields[f].name, MeasurementColumnNames[c]) != 0)
                continue;
            // The slot stays Missing and the column skipped, so sensorBytes() gives nullopt for a
            // period result.
            if (purpose == Purpose::ForPeriod && MeasurementColumn(c) == MeasurementColumn::SENSOR)
                break;
            s.field = int(f);
            s.numericSource = isNumericType(fields[f].type);
            const bool numberColumn = MeasurementColumn(c) == MeasurementColumn::VALUE
                || MeasurementColumn(c) == MeasurementColumn::EXCEEDI
                || MeasurementColumn(c) == MeasurementColumn::EXCEEDII;
            // Numbers become doubles only for a period. ForRows keeps them as text because row()
            // shows the text beside the number, and a DECIMAL stays text for both purposes.
            if (MeasurementColumn(c) == MeasurementColumn::DT && isDateTimeType(fields[f].type))
                s.kind = Slot::Time;
            else if (numberColumn && isBinaryNumberType(fields[f].type) && purpose == Purpose::ForPeriod)
                s.kind = Slot::Number;
            else {
                s.kind = Slot::Text;
                const unsigned long length = fields[f].length;
                // The bound length is kept between 16 and 1024, plus one spare byte: a declared
                // length of 10 gives 17 bytes, one of 4096 gives 1025.
                s.buffer.resize(std::min<unsigned long>(std::max<unsigned long>(length, 16), FirstBufferLimit) + 1);
            }
            break;
        }
    }
    if (leading == Leading::Integer) {
        MYSQL_BIND &b = m_binds[0];
        // Written straight into m_binds, not through a slot; bindAll() passes over the leading
        // slot while it is Missing, so this binding survives every rebind.
        b = MYSQL_BIND{};
        b.buffer_type = MYSQL_TYPE_LONGLONG;
        b.buffer = &m_leading;
        b.is_null = &m_leadingNull;
    } else if (leading == Leading::Text) {
        m_leadingSlot.kind = Slot::Text;
        m_leadingSlot.field = 0;
        m_leadingSlot.buffer.resize(std::min<unsigned long>(std::max<unsigned long>(fields[0].length, 16), FirstBufferLimit) + 1);
    }
    // Has to come last, because the bindings hold the addresses of the buffers sized above.
    bindAll();
}

MeasurementResult::~MeasurementResult() = default;

QByteArrayView MeasurementResult::leadingBytes() const
{
    if (m_leadingSlot.kind != Slot::Text || m_leadingSlot.isNull)
        return QByteArrayView();
    return QByteArrayView(m_leadingSlot.buffer.data(), qsizetype(m_leadingSlot.length));
}

void MeasurementResult::bindAll()
{
    for (Slot *slot : allSlots()) {
        Slot &s = *slot;
        // A Missing slot has field -1 and would index outside m_binds.
        if (s.kind == Slot::Missing)
            continue;
        MYSQL_BIND &b = m_binds[s.field];
        b = MYSQL_BIND{};
        b.is_null = &s.isNull;
        b.length = &s.length;
        b.error = &s.error;
        switch (s.kind) {
        case Slot::Time:
            b.buffer_type = MYSQL_TYPE_DATETIME;
            b.buffer = &s.time;
            break;
        case Slot::Number:
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &s.number;
            break;
        case Slot::Text:
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = s.buffer.data();
            // One byte less than the buffer, so a value fits exactly when its length is below
            // buffer.size(), the test fetch() makes.
            b.buffer_length = static_cast<unsigned long>(s.buffer.size() - 1);
            break;
        case Slot::Missing:
            break;
        }
    }
    if (mysql_stmt_bind_result(m_statement.handle(), m_binds.data()) != 0)
        m_statement.fail();
}

std::array<MeasurementResult::Slot *, MeasurementColumnCount + 1> MeasurementResult::allSlots()
{
    std::array<Slot *, MeasurementColumnCount + 1> all;
    for (int c = 0; c < MeasurementColumnCount; ++c)
        all[c] = &m_slots[c];
    all[MeasurementColumnCount] = &m_leadingSlot;
    return all;
}

bool MeasurementResult::fetch()
{
    MYSQL_STMT *stmt = m_statement.handle();
    const int rc = mysql_stmt_fetch(stmt);
    if (rc == MYSQL_NO_DATA)
        return false;
    // Truncation is no failure here: the loop below reads the cut texts again in full.
    if (rc != 0 && rc != MYSQL_DATA_TRUNCATED)
        m_statement.fail();
    bool rebind = false;
    for (Slot *slot : allSlots()) {
        Slot &s = *slot;
        // The length is the value's full length even when the text was cut. With a 1025-byte
        // buffer, 1024 bytes fit, while 3000 lead to a buffer of 3001 and a second read.
        if (s.kind != Slot::Text || s.isNull || s.length < s.buffer.size())
            continue;
        // Longer than the buffer: grow it and read the whole value again.
        s.buffer.resize(s.length + 1);
        MYSQL_BIND &b = m_binds[s.field];
        b.buffer = s.buffer.data();
        b.buffer_length = static_cast<unsigned long>(s.buffer.size() - 1);
        if (mysql_stmt_fetch_column(stmt, &b, unsigned(s.field), 0) != 0)
            m_statement.fail();
        rebind = true;
    }
    // The statement keeps its own copy of the bindings, which still points at the memory from
    // before the resize; without this the next fetch would write there.
    if (rebind)
        bindAll();
    return true;
}

// A column that was never bound reads as NULL.
bool MeasurementResult::null(MeasurementColumn column) const
{
    const Slot &s = slot(column);
    return s.kind == Slot::Missing || s.isNull;
}

// Only for a Text slot that is not NULL: Number and Time slots have an empty buffer although their
// length is set.
QByteArrayView MeasurementResult::text(MeasurementColumn column) const
{
    const Slot &s = slot(column);
    return QByteArrayView(s.buffer.data(), qsizetype(s.length));
}

std::optional<double> MeasurementResult::parsedNumber(MeasurementColumn column, const LocaleRules &rules) const
{
    if (null(column))
        return std::nullopt;
    const Slot &s = slot(column);
    if (s.kind == Slot::Number)
        return s.number;
    // The server writes a decimal point whatever the locale, so its text must not go through the
    // locale's rules.
    if (s.numericSource)
        return numberFromServerText(text(column));
    return numberFromText(rules, text(column));
}

std::optional<float> MeasurementResult::number(MeasurementColumn column, const LocaleRules &rules) const
{
    const std::optional<double> parsed = parsedNumber(column, rules);
    return parsed ? measuredFloat(*parsed) : std::nullopt;
}

std::optional<QByteArrayView> MeasurementResult::optionalText(MeasurementColumn column) const
{
    if (null(column))
        return std::nullopt;
    return text(column);
}

std::optional<QByteArrayView> MeasurementResult::shownBytes(MeasurementColumn column,
                                                           const LocaleRules &rules) const
{
    if (null(column))
        return std::nullopt;
    const QByteArrayView raw = text(column);
    // Without a point there is nothing to replace, and the view can go out without a copy.
    if (!slot(column).numericSource || !raw.contains('.'))
        return raw;
    // The server's canonical text of a numeric column, with the locale's separator.
    m_numericText = raw.toByteArray();
    m_numericText.replace(".", QString(rules.decimalSeparator).toUtf8());
    // All columns share this one buffer, so the next converted column overwrites the view;
    // shownText() copies it at once and periodFields() asks for RSSI alone.
    return QByteArrayView(m_numericText);
}

std::optional<QString> MeasurementResult::shownText(MeasurementColumn column, const LocaleRules &rules) const
{
    const std::optional<QByteArrayView> bytes = shownBytes(column, rules);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

std::optional<QString> MeasurementResult::optionalString(MeasurementColumn column) const
{
    if (null(column))
        return std::nullopt;
    return QString::fromUtf8(text(column));
}

MeasurementRow MeasurementResult::row(const LocaleRules &rules) const
{
    MeasurementRow r;
    if (!null(MeasurementColumn::DT)) {
        const Slot &dt = slot(MeasurementColumn::DT);
        if (dt.kind == Slot::Time) {
            if (validDate(dt.time)) {
                r.DTValue = makeNaive(QDate(int(dt.time.year), int(dt.time.month), int(dt.time.day)),
                                      QTime(int(dt.time.hour), int(dt.time.minute), int(dt.time.second)));
                // The cached texts are valid for one set of rules only, recognised by its address.
                if (m_dateTimeRules != &rules) {
                    m_dateTimeTexts.clear();
                    m_dateTimeRules = &rules;
                }
                // A new key yields a null QString, which marks a text not formatted yet.
                QString &shown = m_dateTimeTexts[secondsOf(dt.time)];
                if (shown.isNull())
                    shown = rules.formatDateTime(*r.DTValue);
                r.DT = shown;
            } else {
                // DTValue stays empty, and the row keeps the stored digits.
                r.DT = rawDateTimeText(dt.time);
            }
        } else {
            r.DT = QString::fromUtf8(text(MeasurementColumn::DT));
            r.DTValue = rules.parseDateTime(*r.DT);
        }
    }
    r.SENSOR = optionalString(MeasurementColumn::SENSOR);
    r.UNIT = optionalString(MeasurementColumn::UNIT);
    r.VALUETYPE = optionalString(MeasurementColumn::VALUETYPE);
    r.RSSI = shownText(MeasurementColumn::RSSI, rules);
    r.ALARMI = optionalString(MeasurementColumn::ALARMI);
    r.ALARMII = optionalString(MeasurementColumn::ALARMII);
    r.ALARM = optionalString(MeasurementColumn::ALARM);
    r.TYPE = optionalString(MeasurementColumn::TYPE);

    const auto number = [&](MeasurementColumn column, std::optional<QString> &textOut,
                            std::optional<float> &numberOut) {
        if (null(column))
            return;
        const std::optional<double> parsed = parsedNumber(column, rules);
        if (parsed && !measuredFloat(*parsed))
            return; // beyond what a float holds: no value, as NULL
        // A text that is no number, such as "n/a", is still shown while its number stays empty;
        // 1e39 leaves both empty.
        textOut = shownText(column, rules);
        numberOut = parsed ? measuredFloat(*parsed) : std::nullopt;
    };
    number(MeasurementColumn::VALUE, r.VALUE, r.VALUENumber);
    number(MeasurementColumn::EXCEEDI, r.EXCEEDI, r.EXCEEDINumber);
    number(MeasurementColumn::EXCEEDII, r.EXCEEDII, r.EXCEEDIINumber);
    return r;
}

void MeasurementResult::periodFields(const LocaleRules &rules, PeriodRowFields &out) const
{
    const Slot &dt = slot(MeasurementColumn::DT);
    // The caller reuses `out` from row to row, and only the text branch sets dtText, so an earlier
    // row's view must be cleared.
    out.dtText.reset();
    if (null(MeasurementColumn::DT))
        throwBadDate(QString());
    if (dt.kind == Slot::Time) {
        if (!validDate(dt.time))
            throwBadDate(rawDateTimeText(dt.time));
        out.dt = secondsOf(dt.time);
    } else {
        const QByteArrayView raw = text(MeasurementColumn::DT);
        const QString stored = QString::fromUtf8(raw);
        const std::optional<QDateTime> parsed = rules.parseDateTime(stored);
        if (!parsed)
            throwBadDate(stored);
        out.dt = naiveToSeconds(*parsed);
        out.dtText = raw;
    }

    out.value = number(MeasurementColumn::VALUE, rules);
    out.exceedI = number(MeasurementColumn::EXCEEDI, rules);
    out.exceedII = number(MeasurementColumn::EXCEEDII, rules);
    out.unit = optionalText(MeasurementColumn::UNIT);
    out.valueType = optionalText(MeasurementColumn::VALUETYPE);
    out.rssi = shownBytes(MeasurementColumn::RSSI, rules);
    out.alarmI = optionalText(MeasurementColumn::ALARMI);
    out.alarmII = optionalText(MeasurementColumn::ALARMII);
    out.alarm = optionalText(MeasurementColumn::ALARM);
    out.type = optionalText(MeasurementColumn::TYPE);
}

} // namespace orvek
