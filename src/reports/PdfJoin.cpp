// qpdf's headers without its old PointerHolder (this file uses none).
#define POINTERHOLDER_TRANSITION 4

#include "reports/PdfJoin.h"

#include "common/AppError.h"
#include "common/FileWriteError.h"
#include "reports/ReportFileOut.h"

#include <QFile>
#include <exception>
#include <memory>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <vector>

namespace orvek {

namespace {

// The writer's output into a report file. Nothing is thrown through qpdf: a failed write is
// kept and reported by commit().
class SaveFileSink final : public Pipeline {
public:
    // The sink ends the pipeline: the null next stage means that nothing is passed on, and what
    // the writer sends goes to m_file.
    explicit SaveFileSink(const QString &fileName) : Pipeline("report file", nullptr), m_file(fileName) {}
    void write(unsigned char const *data, size_t length) override
    {
        m_file.add(reinterpret_cast<const char *>(data), qsizetype(length));
    }
    // Only flushes. The file gets its name in commit(), which the caller runs once the writer has
    // ended without an exception.
    void finish() override { m_file.flush(); }
    void commit() { m_file.commit(); }

private:
    ReportFileOut m_file;
};

} // namespace

std::shared_ptr<void> JoinPdfFiles(const QStringList &parts, const QString &fileName,
                                   const std::function<void(int)> &waitForPart)
{
    // Members are destroyed in reverse order: the joined document, then the sources its pages come
    // from, then the files whose mappings the sources read. Reordering them would leave a document
    // reading released memory.
    struct Documents {
        std::vector<std::unique_ptr<QFile>> files; // mapped while their documents are read
        std::vector<std::unique_ptr<QPDF>> sources; // the pages copied from them are read when written
        QPDF joined;
    };
    auto documents = std::make_shared<Documents>();
    auto &files = documents->files;
    auto &sources = documents->sources;
    QPDF &joined = documents->joined;
    try {
        joined.emptyPDF();
        QPDFPageDocumentHelper pages(joined);
        for (const QString &part : parts) {
            // A source is pushed only at the end of its round, so the count is the index of the
            // part about to be read: 0 for the first, 1 for the second.
            if (waitForPart)
                waitForPart(int(sources.size()));
            // Read from memory: the copy reads thousands of small objects.
            auto &file = *files.emplace_back(std::make_unique<QFile>(part));
            // A failed open and a failed mapping both give null and end in the same error. The
            // mapping lasts as long as its QFile, which is why the files are kept in documents.
            const uchar *bytes = file.open(QIODevice::ReadOnly) ? file.map(0, file.size()) : nullptr;
            if (!bytes)
                throw AppError(QStringLiteral("%1: %2").arg(shownFilePath(part), file.errorString()));
            auto source = std::make_unique<QPDF>();
            // qpdf reads the mapped bytes in place without copying them; the name passed here
            // serves its messages.
            source->processMemoryFile(QFile::encodeName(part).constData(), reinterpret_cast<const char *>(bytes),
                                      std::size_t(file.size()));
            // False means "not first": each page goes to the end, which keeps the order of the
            // parts.
            for (QPDFPageObjectHelper &page : QPDFPageDocumentHelper(*source).getAllPages())
                pages.addPage(page, false);
            sources.push_back(std::move(source));
        }
        if (!sources.empty()) {
            // An object of another document has to be copied before the joined trailer can refer
            // to it, and qpdf copies only indirect ones this way. A part without /Info yields a
            // null object, which is not indirect, so the step is skipped.
            QPDFObjectHandle info = sources.front()->getTrailer().getKey("/Info");
            if (info.isIndirect())
                joined.getTrailer().replaceKey("/Info", joined.copyForeignObject(info));
        }
        joined.getRoot().replaceKey("/PageLayout", QPDFObjectHandle::newName("/OneColumn"));
    } catch (const std::exception &error) {
        throw AppError(QStringLiteral("Nie można odczytać części raportu: %1").arg(QString::fromLocal8Bit(error.what())));
    }

    SaveFileSink sink(fileName);
    try {
        QPDFWriter writer(joined);
        writer.setOutputPipeline(&sink);
        // No decoding and no compressing together let stream data pass through unchanged. Without
        // object streams the output keeps plain objects and a classic xref table.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(false);
        writer.setObjectStreamMode(qpdf_o_disable);
        writer.setMinimumPDFVersion("1.4");
        writer.write();
    } catch (const std::exception &error) {
        throw AppError(QStringLiteral("Nie można połączyć części raportu %1: %2")
                           .arg(shownFilePath(fileName), QString::fromLocal8Bit(error.what())));
    }
    // Outside the try block, so that a write error reaches the caller as it is, without the
    // joining message around it.
    sink.commit();
    return documents;
}

} // namespace orvek
