/*
 * Keeps a handle to the latest error box so that it can be queried and closed later.
 */
#include "app/LiveErrorPrompt.h"

#include "app/ErrorGuard.h"
#include "app/Prompts.h"

namespace orvek {

// Defined here because destroying m_box needs the complete ShownBox.
LiveErrorPrompt::LiveErrorPrompt() = default;
LiveErrorPrompt::~LiveErrorPrompt() = default;

void LiveErrorPrompt::show(const QString &message)
{
    m_box = Prompts::current().showError(message, ErrorBoxCaption());
}

bool LiveErrorPrompt::isOpen() const
{
    return m_box && m_box->isOpen();
}

void LiveErrorPrompt::close()
{
    if (m_box)
        m_box->close();
    m_box.reset();
}

} // namespace orvek
