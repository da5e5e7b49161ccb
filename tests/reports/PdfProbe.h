#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace orvek::test {

// Reads PDF files back with poppler-utils and raw byte inspection.
namespace PdfProbe {

bool toolsAvailable();
// pdfinfo's "Key: value" lines.
QString info(const QString &file, const QString &key);
// pdftotext -layout of one page (1-based), or of all pages with page 0.
QString text(const QString &file, int page = 0);
// pdftotext (no layout) of an area of a page, in points from the page's top-left corner.
QString textIn(const QString &file, int page, int x, int y, int width, int height);
// Left-axis tick values printed in the chart area of a sensor report page, ascending.
QList<double> sensorAxisTicks(const QString &file, int page);
// Every Flate stream of the file, inflated and joined (page contents, among others).
QByteArray inflatedStreams(const QByteArray &pdf);

} // namespace PdfProbe

} // namespace orvek::test
