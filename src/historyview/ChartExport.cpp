/*
 * Encodes a chart, as pixels or as vector drawing, completely in memory and only then hands the
 * bytes to one shared file writer. A chart that cannot be encoded therefore never touches the
 * target file.
 */
#include "historyview/ChartExport.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QSvgGenerator>

namespace orvek {

namespace {

QString cannotWrite(const QString &path, const QString &cause)
{
    return QStringLiteral("Nie można zapisać wykresu do pliku \"%1\": %2").arg(QDir::toNativeSeparators(path), cause);
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file that replaces the target only in commit, so a failed or
    // short write leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return cannotWrite(path, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        return cannotWrite(path, file.errorString());
    return {};
}

} // namespace

ChartFileFormat ChartFileFormatOf(const QString &path)
{
    // Only the part after the last dot counts, in any case: "a.b.PNG" is Png.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return ChartFileFormat::Png;
    if (suffix == QLatin1String("svg"))
        return ChartFileFormat::Svg;
    return ChartFileFormat::Unknown;
}

QString WriteChartPng(const QString &path, const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        return cannotWrite(path, QStringLiteral("nie udało się zakodować obrazu PNG."));
    return writeFile(path, bytes);
}

QString WriteChartSvg(const QString &path, QPicture picture, const QSize &size)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    // A view box equal to the size keeps the recorded coordinates unscaled.
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(QStringLiteral("Wykres"));
    QPainter painter;
    if (!painter.begin(&svg))
        return cannotWrite(path, QStringLiteral("nie udało się utworzyć dokumentu SVG."));
    picture.play(&painter);
    // The generator completes the document when painting ends, so the bytes must not be used
    // earlier.
    painter.end();
    return writeFile(path, bytes);
}

} // namespace orvek
