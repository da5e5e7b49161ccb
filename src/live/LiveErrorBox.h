#pragma once

#include <QString>

namespace orvek {

// The live view's one error box. It is shown without waiting for its answer, so passes go
// on while it is open; the updater closes it once a pass succeeds again.
class LiveErrorBox {
public:
    virtual ~LiveErrorBox() = default;
    virtual void show(const QString &message) = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
};

} // namespace orvek
