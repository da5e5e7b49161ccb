#pragma once

#include <QString>
#include <functional>
#include <memory>

class QPdfWriter;
class QCPPainter;

namespace orvek {

class PdfFileDevice;

// A report document of landscape A4 pages (842 x 596 points, one painter unit = one
// point, no margins) written page by page into a temporary file beside fileName, which
// takes the name only when the document is complete (memory does not grow with the pages).
// Throws AppError when the file cannot be created.
class PdfReportDocument {
public:
    static constexpr double PageWidth = 842.0;
    static constexpr double PageHeight = 596.0;

    PdfReportDocument(const QString &title, const QString &fileName);
    ~PdfReportDocument();
    PdfReportDocument(const PdfReportDocument &) = delete;
    PdfReportDocument &operator=(const PdfReportDocument &) = delete;

    // Starts the next page (the first call starts the first page) and returns its painter.
    QCPPainter &beginPage();
    int pageCount() const { return m_pages; }

    // Finishes the document, asks viewers for one continuous column and gives the file its
    // name. Throws AppError when the file cannot be written; nothing is left behind then
    // (nor when the document goes unsaved).
    void save();

private:
    std::unique_ptr<PdfFileDevice> m_file;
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
