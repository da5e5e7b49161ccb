#pragma once

class QDateTimeEdit;
class QKeyEvent;

namespace orvek {

// Typing a whole date or time into a picker, separators included, as a user reads it:
// "06:00:00" over the selected text gives 06:00:00. The picker alone took the digits
// against its whole selected text (and kept the hour), and after a full section moved on
// by itself, so the typed separator then skipped the next section as well.
class SectionTyping {
public:
    // Before the picker takes a key. A digit over a selection of more than one section
    // starts in the first section; true for a separator the picker has already moved past
    // (the key is to be dropped).
    bool dropKey(QDateTimeEdit &picker, const QKeyEvent &event);
    // After the picker took a key; `sectionBefore` is its section index before the key.
    void keyTaken(const QDateTimeEdit &picker, const QKeyEvent &event, int sectionBefore);

private:
    int m_movedOnTo = -1; // the section the picker moved to by itself, nothing typed in it yet
};

} // namespace orvek
