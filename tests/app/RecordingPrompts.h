/*
 * Stands in for the program's message boxes in tests: it installs itself while it lives, answers
 * at once and keeps the texts for later checks. Boxes shown without waiting share an open flag
 * with the list of shown boxes, so code and test can both close them and see the result.
 */
#pragma once

#include "app/Prompts.h"

#include <QStringList>
#include <memory>

namespace orvek::test {

// Answers every box at once and remembers what was asked.
class RecordingPrompts : public Prompts {
public:
    // Destruction leaves no prompts installed rather than the previous ones, so two of these must
    // not overlap.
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
    // A box shown without waiting stays open until the code closes it or dismissShown().
    std::unique_ptr<ShownBox> showError(const QString &text, const QString &caption) override
    {
        error(text, caption);
        auto open = std::make_shared<bool>(true);
        shown << open;
        return std::make_unique<Shown>(open);
    }
    void open(const QString &path) override { opened << path; }
    // A box destroyed without close() still counts as open, since its flag stays true.
    int openShown() const
    {
        int n = 0;
        for (const auto &open : shown)
            n += *open ? 1 : 0;
        return n;
    }
    void dismissShown()
    {
        for (const auto &open : shown)
            *open = false;
    }

    bool answer = true;
    QStringList questions;
    QStringList notices;
    QStringList errors;
    // Shared by questions and errors in the order they came, so its indexes match neither list
    // once both occur.
    QStringList captions;
    QList<bool> informationIcons;
    QStringList opened;
    QList<std::shared_ptr<bool>> shown;

private:
    class Shown final : public ShownBox {
    public:
        explicit Shown(std::shared_ptr<bool> open) : m_open(std::move(open)) {}
        bool isOpen() const override { return *m_open; }
        void close() override { *m_open = false; }

    private:
        std::shared_ptr<bool> m_open;
    };
};

} // namespace orvek::test
