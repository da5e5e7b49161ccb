#pragma once

#include "common/LocaleRules.h"
#include "db/DatabaseErrors.h"
#include "db/MeasurementColumns.h"
#include "db/MeasurementRow.h"
#include "db/Statement.h"

#include <QByteArrayView>
#include <QStringList>
#include <array>
#include <mysql.h>
#include <vector>

namespace orvek {

// Binds the result of an executed statement by column name and steps through its rows.
// DT from a DATETIME, TIMESTAMP or DATE column arrives as MYSQL_TIME; numbers from a
// numeric column arrive either as the server's text (ForRows) or as a double (ForPeriod);
// everything else arrives as UTF-8 text in buffers reused from row to row.
class MeasurementResult {
public:
    enum class Purpose { ForRows, ForPeriod };

    // A first result column that is not a measurement column: an integer (leadingValue())
    // or a text (leadingBytes()).
    enum class Leading { None, Integer, Text };

    MeasurementResult(Statement &statement, Purpose purpose, Leading leading = Leading::None);
    ~MeasurementResult();
    MeasurementResult(const MeasurementResult &) = delete;
    MeasurementResult &operator=(const MeasurementResult &) = delete;

    bool fetch(); // false after the last row; throws AppError

    long long leadingValue() const { return m_leading; }
    QByteArrayView leadingBytes() const; // valid until the next fetch()
    bool leadingIsNull() const { return m_leadingSlot.isNull; }
    // The SENSOR text as the server sent it, nullopt for NULL; valid until the next fetch().
    std::optional<QByteArrayView> sensorBytes() const { return optionalText(MeasurementColumn::SENSOR); }
    MeasurementRow row(const LocaleRules &rules) const;
    // Throws AppError for a DT that is NULL or does not parse.
    void periodFields(const LocaleRules &rules, PeriodRowFields &out) const;

private:
    struct Slot {
        enum Kind { Missing, Text, Number, Time };
        Kind kind = Missing;
        int field = -1;
        bool numericSource = false;
        std::vector<char> buffer;
        MYSQL_TIME time{};
        double number = 0;
        unsigned long length = 0;
        my_bool isNull = 1;
        my_bool error = 0;
    };

    const Slot &slot(MeasurementColumn column) const { return m_slots[int(column)]; }
    bool null(MeasurementColumn column) const;
    QByteArrayView text(MeasurementColumn column) const;
    std::optional<QByteArrayView> optionalText(MeasurementColumn column) const;
    // VALUE, EXCEEDI, EXCEEDII: the server's number of a numeric column, or a text column
    // parsed by the locale's rules; nullopt for NULL or a text that is no number.
    std::optional<double> parsedNumber(MeasurementColumn column, const LocaleRules &rules) const;
    // The same as held: also nullopt for a number a float cannot hold (as NULL).
    std::optional<float> number(MeasurementColumn column, const LocaleRules &rules) const;
    std::optional<QString> optionalString(MeasurementColumn column) const;
    // A column's text as shown: a numeric column's with the locale's decimal separator.
    std::optional<QByteArrayView> shownBytes(MeasurementColumn column, const LocaleRules &rules) const;
    std::optional<QString> shownText(MeasurementColumn column, const LocaleRules &rules) const;
    void bindAll();
    std::array<Slot *, MeasurementColumnCount + 1> allSlots();

    // Texts of the DATETIME values met so far (rows read together often share them).
    mutable QHash<NaiveSeconds, QString> m_dateTimeTexts;
    mutable QByteArray m_numericText; // a numeric column's text with the locale's separator
    mutable const LocaleRules *m_dateTimeRules = nullptr;

    Statement &m_statement;
    std::array<Slot, MeasurementColumnCount> m_slots;
    std::vector<MYSQL_BIND> m_binds;
    Slot m_leadingSlot;
    long long m_leading = 0;
    my_bool m_leadingNull = 0;
};

} // namespace orvek
