/*
 * Keeps typed digits and separators in step with a date picker that moves between sections by
 * itself: keyTaken() remembers the section reached after a digit, and the next dropKey() swallows
 * one separator typed there.
 */
#include "historyview/SectionTyping.h"

#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>

namespace orvek {

namespace {

bool isDigit(const QKeyEvent &event)
{
    return event.text().size() == 1 && event.text().front().isDigit();
}

bool isSeparator(const QKeyEvent &event)
{
    // A blank is neither punctuation nor a symbol, so it does not count.
    if (event.text().size() != 1)
        return false;
    const QChar c = event.text().front();
    return c.isPunct() || c.isSymbol();
}

} // namespace

bool SectionTyping::dropKey(QDateTimeEdit &picker, const QKeyEvent &event)
{
    if (isSeparator(event) && m_movedOnTo >= 0 && m_movedOnTo == picker.currentSectionIndex()) {
        m_movedOnTo = -1;
        return true;
    }
    if (isDigit(event) && picker.sectionCount() > 1) {
        const QLineEdit *edit = picker.findChild<QLineEdit *>();
        // Selected text longer than the current section spans several: with 06:00:00 selected, 8
        // characters stand against 2.
        if (edit && edit->selectedText().size() > picker.sectionText(picker.currentSection()).size())
            picker.setSelectedSection(picker.sectionAt(0));
    }
    return false;
}

void SectionTyping::keyTaken(const QDateTimeEdit &picker, const QKeyEvent &event, int sectionBefore)
{
    // Shift comes before a ":" on most keyboards.
    if (event.key() == Qt::Key_Shift || event.key() == Qt::Key_AltGr)
        return;
    m_movedOnTo = isDigit(event) && picker.currentSectionIndex() > sectionBefore ? picker.currentSectionIndex() : -1;
}

} // namespace orvek
