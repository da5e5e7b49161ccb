#pragma once

#include <QString>
#include <QStringView>

namespace orvek {

// A configured value as echoed in a message: in double quotes, cut after `limit`
// characters with "..." and the full length, so a huge value cannot flood a log.
QString echoText(QStringView text, qsizetype limit = 80);

} // namespace orvek
