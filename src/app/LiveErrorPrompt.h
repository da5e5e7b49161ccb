#pragma once

#include "live/LiveErrorBox.h"

#include <memory>

namespace orvek {

class ShownBox;

// The live view's error box as the standard error box, shown through the prompts.
class LiveErrorPrompt final : public LiveErrorBox {
public:
    LiveErrorPrompt();
    ~LiveErrorPrompt() override;
    void show(const QString &message) override;
    bool isOpen() const override;
    void close() override;

private:
    std::unique_ptr<ShownBox> m_box;
};

} // namespace orvek
