#pragma once

#include "reports/LineDrawing.h"

#include <QString>
#include <QStringList>

namespace orvek {

struct ReportDevice;
struct ReportSnapshot;

// The sensor report: one page per selected device (every device with allCharts) with its
// chart and limit lines, its settings and its statistics.
class TFReport001 {
public:
    // Writes the whole document to fileName. Throws AppError when no device is selected
    // or the file cannot be written; no file is left behind then.
    void BuildReport(const ReportSnapshot &snapshot, const QString &fileName);
    // Pages [firstPage, endPage) of the document (from 0) written to fileName as a document
    // of their own, numbered as in the whole one; the same errors.
    void BuildPages(const ReportSnapshot &snapshot, const QString &fileName, int firstPage, int endPage);

    // Device i gets a page: its line is shown, or allCharts is on.
    static bool isSelected(const ReportSnapshot &snapshot, int device);
    static int pageCount(const ReportSnapshot &snapshot);
    // Draws each page from its own device's line: takes ReportSnapshot::linePoints.
    static constexpr bool LinesOnePageAtATime = true;
    // Project, stage and display name, as under the title.
    static QString subtitle(const ReportDevice &device);
    // The table's cell texts of a device: column 0 and column 1, one per row of
    // SensorReportRows().
    static int gridRows();
    static QStringList rowLabels();
    static QStringList rowValues(const ReportSnapshot &snapshot, const ReportDevice &device);

    int currentDevice = -1; // the device of the page printed last
    LineDrawing lineDrawing = LineDrawing::Printed; // how the chart lines are written
};

} // namespace orvek
