#include "common/FileWriteError.h"

#include <QFileDevice>

namespace orvek {

QString writeFailureReason(const QFileDevice &file, int errorNumber)
{
    if (file.error() != QFileDevice::NoError && !file.errorString().isEmpty()
        && file.errorString() != QLatin1String("Unknown error"))
        return file.errorString();
    if (errorNumber != 0)
        return qt_error_string(errorNumber);
    return file.errorString();
}

} // namespace orvek
