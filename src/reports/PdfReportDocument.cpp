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

// The PDF writer's many small writes go to the file in large unbuffered ones, so that a
// write the disk refuses fails here (QSaveFile::commit can report success over a cut
// file); the first and last bytes stay at hand for the one-column update.
class PdfFileDevice final : public QIODevice {
public:
    explicit PdfFileDevice(const QString &fileName) : m_file(fileName), m_path(fileName)
    {
        errno = 0;
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            fail(QStringLiteral("Nie można utworzyć pliku raportu %1: %2"), errno);
        open(QIODevice::WriteOnly);
    }
    bool isSequential() const override { return true; }

    void finish()
    {
        flushPending();
        if (m_error)
            fail(WriteFailed, m_error);
        const QByteArray update = OneColumnLayoutUpdate(m_head, m_tail, m_written);
        m_pending = update;
        flushPending();
        errno = 0;
        if (m_error || !m_file.commit())
            fail(WriteFailed, m_error ? m_error : errno);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        if (m_error)
            return -1;
        m_pending.append(data, qsizetype(length));
        if (m_pending.size() >= FlushBytes)
            flushPending();
        return m_error ? -1 : length;
    }

private:
    static constexpr qsizetype FlushBytes = 1 << 20;
    static constexpr qsizetype KeptBytes = 1 << 16;

    void flushPending()
    {
        if (m_pending.isEmpty() || m_error)
            return;
        if (m_head.size() < KeptBytes)
            m_head += m_pending.left(KeptBytes - m_head.size());
        m_tail = m_pending.size() >= KeptBytes ? m_pending.right(KeptBytes) : (m_tail + m_pending).right(KeptBytes);
        errno = 0;
        if (m_file.write(m_pending) != m_pending.size())
            m_error = errno ? errno : EIO;
        m_written += m_pending.size();
        m_pending.clear();
    }
    static inline const QString WriteFailed = QStringLiteral("Nie można zapisać pliku raportu %1: %2");
    [[noreturn]] void fail(const QString &message, int error)
    {
        const QString reason = writeFailureReason(m_file, error);
        throw FileWriteError(message.arg(shownFilePath(m_path), reason), m_path, reason);
    }

    QSaveFile m_file;
    QString m_path;
    QByteArray m_pending;
    QByteArray m_head;
    QByteArray m_tail;
    qint64 m_written = 0;
    int m_error = 0;
};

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
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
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

void PdfReportDocument::save()
{
    if (!m_painter)
        throw AppError(QStringLiteral("Dokument raportu nie ma żadnej strony."));
    m_painter->end();
    m_painter.reset();
    m_writer.reset();
    m_file->finish();
}

} // namespace orvek
