/*
 * Produces a report PDF page by page through one painter, one writer and one file device. Painting
 * goes from the QCPPainter to the QPdfWriter, whose bytes PdfFileDevice hands to ReportFileOut
 * while keeping copies of the first and last ones. save() takes the chain down in that order and
 * then appends the one-column update built from those copies. A per-thread pointer to the
 * innermost ReportPageWatch lets a caller hear of each page without being passed to the document.
 */
#include "reports/PdfReportDocument.h"

#include "common/AppError.h"
#include "reports/PdfOneColumn.h"
#include "reports/ReportFileOut.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <algorithm>
#include <qcustomplot.h>

namespace orvek {

namespace {
// Innermost watch of this thread, or null; outer ones are reached through m_outer.
thread_local ReportPageWatch *currentPageWatch = nullptr;
} // namespace

// The PDF writer's many small writes go to the file in large ones (ReportFileOut); the first
// and last bytes stay at hand for the one-column update.
class PdfFileDevice final : public QIODevice {
public:
    explicit PdfFileDevice(const QString &fileName) : m_file(fileName)
    {
        m_file.watchWrites([this](QByteArrayView bytes) { keepEnds(bytes); });
        open(QIODevice::WriteOnly);
    }
    bool isSequential() const override { return true; }

    // The flush comes first, because the update needs the final size and ends of the PDF. After a
    // failed write the update is skipped, but commit() still runs, to report the failure.
    void finish()
    {
        m_file.flush();
        if (!m_file.failed()) {
            const QByteArray update = OneColumnLayoutUpdate(m_head, m_tail, m_file.size());
            m_file.add(update.constData(), update.size());
        }
        m_file.commit();
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        if (m_file.failed())
            return -1;
        m_file.add(data, qsizetype(length));
        return m_file.failed() ? -1 : length;
    }

private:
    static constexpr qsizetype KeptBytes = 1 << 16;

    // The head fills up once and then stays. A block of 65536 bytes or more replaces the tail
    // outright; a smaller one is appended and the oldest bytes are cut: 100 new bytes push out the
    // first 100 of a full tail.
    void keepEnds(QByteArrayView bytes)
    {
        if (m_head.size() < KeptBytes)
            m_head.append(bytes.first(std::min(bytes.size(), KeptBytes - m_head.size())));
        if (bytes.size() >= KeptBytes) {
            m_tail = bytes.last(KeptBytes).toByteArray();
            return;
        }
        m_tail.append(bytes);
        m_tail = m_tail.right(KeptBytes);
    }

    ReportFileOut m_file;
    QByteArray m_head;
    QByteArray m_tail;
};

// Remembers the watch that was current, and the destructor puts it back. Watches must therefore
// end in the reverse order of their creation, on the thread that created them.
ReportPageWatch::ReportPageWatch(std::function<void(int)> beforePage)
    : m_beforePage(std::move(beforePage)), m_outer(currentPageWatch)
{
    currentPageWatch = this;
}

ReportPageWatch::~ReportPageWatch()
{
    currentPageWatch = m_outer;
}

PdfReportDocument::PdfReportDocument(const QString &title, const QString &fileName)
    : m_file(std::make_unique<PdfFileDevice>(fileName))
{
    // The writer holds a plain pointer to the device, so the device must outlive it; the order of
    // the members sees to that when a document goes unsaved.
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
    // At 72 dots per inch one painter unit is one point.
    m_writer->setResolution(72);
    m_writer->setPageLayout(QPageLayout(
        QPageSize(QSizeF(PageWidth, PageHeight), QPageSize::Point, QString(),
                  QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    m_writer->setTitle(title);
    m_writer->setCreator(QStringLiteral("ORVEK Viewer"));
}

PdfReportDocument::~PdfReportDocument() = default;

QCPPainter &PdfReportDocument::beginPage()
{
    // Runs before anything changes: if it throws, no page is started and the count stays the same.
    if (currentPageWatch && currentPageWatch->m_beforePage)
        currentPageWatch->m_beforePage(m_pages + 1);
    if (!m_painter) {
        m_painter = std::make_unique<QCPPainter>(m_writer.get());
        m_painter->setMode(QCPPainter::pmVectorized);
        // setMode switches a single flag on, so this adds to the vectorized mode and does not
        // replace it.
        m_painter->setMode(QCPPainter::pmNoCaching);
        m_painter->setRenderHint(QPainter::LosslessImageRendering);
        m_painter->setRenderHint(QPainter::Antialiasing);
        m_painter->setRenderHint(QPainter::TextAntialiasing);
    } else {
        // Beginning the painter already opened the first page, so a new one is requested only from
        // the second call on.
        m_writer->newPage();
    }
    ++m_pages;
    return *m_painter;
}

void PdfReportDocument::save()
{
    if (!m_painter)
        throw AppError(QStringLiteral("Dokument raportu nie ma żadnej strony."));
    // Ending the painter makes the writer put out the rest of the PDF, so it must come before
    // finish(), while writer and device still exist.
    m_painter->end();
    m_painter.reset();
    m_writer.reset();
    m_file->finish();
}

} // namespace orvek
