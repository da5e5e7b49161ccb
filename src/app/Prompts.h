#pragma once

#include <QString>
#include <memory>

namespace orvek {

// The program's message boxes and shell calls, behind one interface so that GUI tests can
// answer them. All boxes are modal and have no owner window.
// A box shown without waiting for its answer.
class ShownBox {
public:
    virtual ~ShownBox() = default;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
};

class Prompts {
public:
    virtual ~Prompts() = default;
    // Question with Yes and No; true for Yes.
    virtual bool askYesNo(const QString &text, const QString &caption, bool informationIcon) = 0;
    // Plain notice with OK.
    virtual void notice(const QString &text) = 0;
    // Error icon and OK.
    virtual void error(const QString &text, const QString &caption) = 0;
    // The same box, modal too, but the call returns at once.
    virtual std::unique_ptr<ShownBox> showError(const QString &text, const QString &caption) = 0;
    // Opens a file or folder with its default application; failures are not reported.
    virtual void open(const QString &path) = 0;

    static Prompts &current();
    static void install(Prompts *prompts); // nullptr restores the message boxes
};

} // namespace orvek
