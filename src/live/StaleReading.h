#pragma once

#include <QString>

namespace orvek {

// How long a device has sent nothing, for the stale row's tooltip: "45 s", "12 min",
// "2 h 15 min", "3 d 4 h".
QString StaleAgeText(qint64 seconds);
// "Brak nowych odczytów od 2 h 15 min".
QString StaleTooltip(qint64 seconds);
// While the database cannot be read: "Brak odczytu z bazy danych od 45 s".
QString NotCurrentTooltip(qint64 seconds);

} // namespace orvek
