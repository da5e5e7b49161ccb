#pragma once

// Prompts for benchmarks of the window: every box answered at once (a box would wait for a
// click that never comes), notices and errors written to standard error.
#include "app/Prompts.h"

#include <QString>
#include <cstdio>
#include <memory>

namespace orvek::bench {

class BenchPrompts final : public Prompts {
public:
    explicit BenchPrompts(const char *program) : m_program(program) {}
    bool askYesNo(const QString &, const QString &, bool) override { return false; }
    void notice(const QString &text) override { std::fprintf(stderr, "%s: %s\n", m_program, qPrintable(text)); }
    void error(const QString &text, const QString &) override
    {
        std::fprintf(stderr, "%s: error: %s\n", m_program, qPrintable(text));
        failed = true;
    }
    std::unique_ptr<ShownBox> showError(const QString &text, const QString &caption) override
    {
        error(text, caption);
        return nullptr;
    }
    void open(const QString &) override {}
    bool failed = false;

private:
    const char *m_program;
};

} // namespace orvek::bench
