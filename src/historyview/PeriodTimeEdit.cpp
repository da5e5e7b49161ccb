/*
 * Shows hours, minutes and seconds, and lets SectionTyping drop a key before Qt sees it or follow
 * up once Qt has handled it.
 */
#include "historyview/PeriodTimeEdit.h"

#include <QKeyEvent>

namespace orvek {

PeriodTimeEdit::PeriodTimeEdit(QWidget *parent) : QTimeEdit(parent)
{
    setDisplayFormat(QStringLiteral("HH:mm:ss"));
}

void PeriodTimeEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_typing.dropKey(*this, *event)) {
        event->accept();
        return;
    }
    const int section = currentSectionIndex();
    QTimeEdit::keyPressEvent(event);
    m_typing.keyTaken(*this, *event, section);
}

} // namespace orvek
