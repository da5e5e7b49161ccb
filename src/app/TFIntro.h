#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;

namespace orvek {

// The splash window: counts 200 ticks of 10 ms (or ends at once on Esc), then hands over
// to the main window through `finished`.
class TFIntro : public QWidget {
    Q_OBJECT
public:
    explicit TFIntro(std::function<void()> finished);

    int ticks() const { return m_ticks; }
    QProgressBar *progressBar() const { return m_progress; }
    QLabel *versionLabel() const { return m_version; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Timer1Timer();
    void finish();

    std::function<void()> m_finished;
    QTimer m_timer;
    int m_ticks = 0;
    bool m_done = false;
    QProgressBar *m_progress = nullptr;
    QLabel *m_version = nullptr;
};

} // namespace orvek
