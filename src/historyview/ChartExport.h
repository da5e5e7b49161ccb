#pragma once

#include <QImage>
#include <QPicture>
#include <QSize>
#include <QString>

namespace orvek {

// Writing a picture of the trend chart to a file; safe on any thread. Each returns an
// empty text on success, otherwise the Polish message that names the file and the cause.
enum class ChartFileFormat { Png, Svg, Unknown };
ChartFileFormat ChartFileFormatOf(const QString &path); // by the file's suffix

QString WriteChartPng(const QString &path, const QImage &image);
// The recorded chart played into an SVG document of the given size.
QString WriteChartSvg(const QString &path, QPicture picture, const QSize &size);

} // namespace orvek
