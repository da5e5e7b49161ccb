#pragma once

#include <QBuffer>
#include <QString>
#include <functional>
#include <memory>

class QPdfWriter;
class QCPPainter;

namespace orvek {

// A report document of landscape A4 pages (842 x 596 points, one painter unit = one
// point, no margins) built in memory and written to its file only when complete.
class PdfReportDocument {
public:
    static constexpr double PageWidth = 842.0;
    static constexpr double PageHeight = 596.0;

    explicit PdfReportDocument(const QString &title);
    ~PdfReportDocument();
    PdfReportDocument(const PdfReportDocument &) = delete;
    PdfReportDocument &operator=(const PdfReportDocument &) = delete;

    // Starts the next page (the first call starts the first page) and returns its painter.
    QCPPainter &beginPage();
    int pageCount() const { return m_pages; }

    // Finishes the document, asks viewers for one continuous column and writes it through
    // a temporary file beside fileName, renamed when complete. Throws AppError when the
    // file cannot be written; nothing is left behind then.
    void save(const QString &fileName);

private:
    QBuffer m_buffer;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QCPPainter> m_painter;
    int m_pages = 0;
};

// While one exists, beforePage(page number from 1) runs on this thread before every page
// of a report document starts: progress, and a stop (an exception from it ends the
// document, and no file is written).
class ReportPageWatch {
public:
    explicit ReportPageWatch(std::function<void(int page)> beforePage);
    ~ReportPageWatch();
    ReportPageWatch(const ReportPageWatch &) = delete;
    ReportPageWatch &operator=(const ReportPageWatch &) = delete;

private:
    std::function<void(int)> m_beforePage;
    ReportPageWatch *m_outer;
    friend class PdfReportDocument;
};

} // namespace orvek
