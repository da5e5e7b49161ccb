#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace orvek {

// Joins complete PDF files (each some pages of one report, as PdfReportDocument writes
// them) into fileName: their pages in order, the document information of the first, the
// one-column layout. Page contents, fonts and images are copied as they are, never
// compressed again. The file takes its name only when complete; throws FileWriteError
// when it cannot be written, AppError when a part cannot be read (nothing is left then).
// Returns what the join read, to be let go when convenient (freeing it takes a while; a
// process that ends right after may leave it to the system).
// waitForPart(i), when given, returns once part i is complete (before it is read) or throws.
std::shared_ptr<void> JoinPdfFiles(const QStringList &parts, const QString &fileName,
                                   const std::function<void(int part)> &waitForPart = {});

} // namespace orvek
