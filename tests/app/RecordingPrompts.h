#pragma once

#include "app/Prompts.h"

#include <QStringList>

namespace orvek::test {

// Answers every box at once and remembers what was asked.
class RecordingPrompts : public Prompts {
public:
    RecordingPrompts() { Prompts::install(this); }
    ~RecordingPrompts() override { Prompts::install(nullptr); }

    bool askYesNo(const QString &text, const QString &caption, bool informationIcon) override
    {
        questions << text;
        captions << caption;
        informationIcons << informationIcon;
        return answer;
    }
    void notice(const QString &text) override { notices << text; }
    void error(const QString &text, const QString &caption) override
    {
        errors << text;
        captions << caption;
    }
    void open(const QString &path) override { opened << path; }

    bool answer = true;
    QStringList questions;
    QStringList notices;
    QStringList errors;
    QStringList captions;
    QList<bool> informationIcons;
    QStringList opened;
};

} // namespace orvek::test
