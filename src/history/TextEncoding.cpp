/*
 * Turns texts into bytes, either as UTF-8 or in the CSV code page, chosen by platform at compile
 * time.
 */
#include "history/TextEncoding.h"

#include "common/Windows1250.h"

#ifdef Q_OS_WIN
#include <QStringEncoder>
#endif

namespace orvek {

QByteArray encodeUtf8(QStringView text)
{
    return text.toUtf8();
}

QByteArray encodeCsvText(QStringView text)
{
#ifdef Q_OS_WIN
    QStringEncoder encoder(QStringConverter::System);
    return encoder.encode(text);
#else
    return encodeWindows1250(text);
#endif
}

} // namespace orvek
