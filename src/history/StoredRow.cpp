/*
 * Packs a device's DT texts into one string, each as a four-byte length and its bytes, and puts
 * scanned rows newest first.
 */
#include "history/StoredRow.h"

#include "common/AppError.h"

#include <algorithm>
#include <limits>

namespace orvek {

std::uint32_t StoreDtText(DeviceRows &device, QByteArrayView text)
{
    const std::uint32_t length = std::uint32_t(text.size());
    const std::size_t offset = device.dtTexts.size();
    if (offset + sizeof length + length >= std::numeric_limits<std::uint32_t>::max())
        throw AppError(QStringLiteral("Zbyt wiele danych tekstowych daty w okresie."));
    device.dtTexts.append(reinterpret_cast<const char *>(&length), sizeof length);
    device.dtTexts.append(text.data(), std::size_t(length));
    // One is added so that 0 can mean no text: a first text of 19 bytes returns 1 and takes 23
    // bytes, so the next returns 24.
    return std::uint32_t(offset + 1);
}

void AppendStoredRow(DeviceRows &device, const StoredRow &row, std::optional<QByteArrayView> dtText)
{
    device.rows.push_back(row);
    device.rows.back().dtText = dtText ? StoreDtText(device, *dtText) : 0;
}

void SortNewestFirst(StoredRows &rows)
{
    // A scan mostly delivers a device's rows oldest first.
    std::reverse(rows.begin(), rows.end());
    // Strict, so rows of equal DT count as sorted and keep their reversed order.
    const auto newerFirst = [](const StoredRow &a, const StoredRow &b) { return a.dt > b.dt; };
    if (!std::is_sorted(rows.begin(), rows.end(), newerFirst))
        std::stable_sort(rows.begin(), rows.end(), newerFirst);
}

} // namespace orvek
