#include "reports/PdfReportDocument.h"

#include "common/AppError.h"
#include "common/FileWriteError.h"
#include "reports/PdfOneColumn.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <cerrno>
#include <qcustomplot.h>

namespace orvek {

namespace {
thread_local ReportPageWatch *currentPageWatch = nullptr;
} // namespace

ReportPageWatch::ReportPageWatch(std::function<void(int)> beforePage)
    : m_beforePage(std::move(beforePage)), m_outer(currentPageWatch)
{
    currentPageWatch = this;
}

ReportPageWatch::~ReportPageWatch()
{
    currentPageWatch = m_outer;
}

PdfReportDocument::PdfReportDocument(const QString &title)
{
    m_buffer.open(QIODevice::WriteOnly);
    m_writer = std::make_unique<QPdfWriter>(&m_buffer);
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
    if (currentPageWatch && currentPageWatch->m_beforePage)
        currentPageWatch->m_beforePage(m_pages + 1);
    if (!m_painter) {
        m_painter = std::make_unique<QCPPainter>(m_writer.get());
        m_painter->setMode(QCPPainter::pmVectorized);
        m_painter->setMode(QCPPainter::pmNoCaching);
        m_painter->setRenderHint(QPainter::LosslessImageRendering);
        m_painter->setRenderHint(QPainter::Antialiasing);
        m_painter->setRenderHint(QPainter::TextAntialiasing);
    } else {
        m_writer->newPage();
    }
    ++m_pages;
    return *m_painter;
}

void PdfReportDocument::save(const QString &fileName)
{
    if (!m_painter)
        throw AppError(QStringLiteral("Dokument raportu nie ma żadnej strony."));
    m_painter->end();
    m_painter.reset();
    m_writer.reset();
    m_buffer.close();
    const QByteArray pdf = AppendOneColumnLayout(m_buffer.data());

    const QString shown = shownFilePath(fileName);
    QSaveFile file(fileName);
    // Unbuffered: a write that the disk refuses fails here, not in commit() (which can
    // report success over a cut file).
    errno = 0;
    const auto fail = [&](const QString &message) {
        const QString reason = writeFailureReason(file, errno);
        throw FileWriteError(message.arg(shown, reason), fileName, reason);
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(QStringLiteral("Nie można utworzyć pliku raportu %1: %2"));
    errno = 0;
    if (file.write(pdf) != pdf.size())
        fail(QStringLiteral("Nie można zapisać pliku raportu %1: %2"));
    errno = 0;
    if (!file.commit())
        fail(QStringLiteral("Nie można zapisać pliku raportu %1: %2"));
}

} // namespace orvek
