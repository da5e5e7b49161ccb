/*
 * Shows the program's questions, notices and errors as QMessageBox windows, and lets another
 * Prompts object take their place. Callers go through Prompts::current(), which prefers the
 * installed object. Most boxes block in exec(); showError() returns a handle instead.
 */
#include "app/Prompts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>

namespace orvek {

namespace {

class ShownMessageBox final : public ShownBox {
public:
    explicit ShownMessageBox(QMessageBox *box) : m_box(box) {}
    bool isOpen() const override { return m_box && m_box->isVisible(); }
    void close() override
    {
        if (m_box)
            m_box->close();
    }

private:
    // The box deletes itself on closing; QPointer then turns null, so isOpen() gives false and
    // close() does nothing.
    QPointer<QMessageBox> m_box;
};

class MessageBoxPrompts final : public Prompts {
public:
    bool askYesNo(const QString &text, const QString &caption, bool informationIcon) override
    {
        QMessageBox box(informationIcon ? QMessageBox::Information : QMessageBox::Question, caption,
                        text, QMessageBox::Yes | QMessageBox::No);
        // Closing the box without choosing Yes counts as No.
        return box.exec() == QMessageBox::Yes;
    }
    void notice(const QString &text) override
    {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text,
                        QMessageBox::Ok);
        box.exec();
    }
    void error(const QString &text, const QString &caption) override
    {
        QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
        box.exec();
    }
    std::unique_ptr<ShownBox> showError(const QString &text, const QString &caption) override
    {
        auto *box = new QMessageBox(QMessageBox::Critical, caption, text, QMessageBox::Ok);
        // Nobody else deletes this box: the handle returned below does not own it.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::ApplicationModal);
        box->show();
        return std::make_unique<ShownMessageBox>(box);
    }
    void open(const QString &path) override
    {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
};

Prompts *g_installed = nullptr;

} // namespace

Prompts &Prompts::current()
{
    static MessageBoxPrompts boxes;
    return g_installed ? *g_installed : boxes;
}

// Just the pointer is kept, so the object must outlive its installation, as must references taken
// from current().
void Prompts::install(Prompts *prompts)
{
    g_installed = prompts;
}

} // namespace orvek
