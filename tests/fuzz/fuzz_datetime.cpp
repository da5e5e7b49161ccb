// The date-time reader on arbitrary text (the DT column of a text type), and the writer
// and reader together on arbitrary instants: nothing crashes, and whatever is read
// writes back to a text that reads as the same instant.
#include "common/LocaleRules.h"
#include "common/NaiveDateTime.h"

#include <QLocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace orvek;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

struct Rules {
    LocaleRules polish = LocaleRules::polish();
    LocaleRules english = LocaleRules::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    LocaleRules german = LocaleRules::fromLocale(QLocale(QLocale::German, QLocale::Germany));
};

const Rules &rules()
{
    static const Rules all;
    return all;
}

void readBack(const LocaleRules &r, const QString &text)
{
    const std::optional<QDateTime> read = r.parseDateTime(text);
    if (!read)
        return;
    check(read->isValid() && read->timeSpec() == Qt::UTC && read->time().msec() == 0);
    const std::optional<QDateTime> again = r.parseDateTime(r.formatDateTime(*read));
    check(again && *again == *read);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const LocaleRules *r : {&rules().polish, &rules().english, &rules().german})
        readBack(*r, text);

    // Eight bytes as an instant of years 1..9999: written and read back exactly
    // (the four-digit year of the Polish form loses nothing).
    if (size >= 8) {
        std::int64_t raw;
        std::memcpy(&raw, data, sizeof raw);
        const NaiveSeconds first = naiveToSeconds(makeNaive(QDate(1, 1, 1), QTime(0, 0)));
        const NaiveSeconds last = naiveToSeconds(makeNaive(QDate(9999, 12, 31), QTime(23, 59, 59)));
        const NaiveSeconds seconds = first + NaiveSeconds(std::uint64_t(raw) % std::uint64_t(last - first + 1));
        const QDateTime instant = naiveFromSeconds(seconds);
        const std::optional<QDateTime> back = rules().polish.parseDateTime(rules().polish.formatDateTime(instant));
        check(back && *back == instant);
    }
    return 0;
}
