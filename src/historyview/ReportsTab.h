#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <array>

class QLabel;
class QProgressBar;
class QPushButton;
class QShortcut;
class QTimer;
class QTabWidget;
class QTimeEdit;
class QMenu;
class QVBoxLayout;
class QToolButton;

namespace orvek {

struct WorkProgress;
class DeviceTable;
class PeriodDateEdit;
class PeriodStore;
class TablePageControl;
class TrendChart;

// The "Raporty" tab: period pickers and command buttons on top, the data pages
// ("Pomiary" with the device tables, "Przebiegi" with the trend chart), two progress bars.
class ReportsTab : public QWidget {
    Q_OBJECT
public:
    explicit ReportsTab(PeriodStore &store, QWidget *parent = nullptr);
    ~ReportsTab() override;

    // Resets the store for `devices`, builds a page per device and the summary page and
    // shows the data pages. Nothing happens for an empty device table.
    void BuildDataTables(const DeviceTable &devices, bool fullName);
    bool tablesBuilt() const { return m_devices != nullptr; }
    const DeviceTable *devices() const { return m_devices; } // null until built

    // The period, naive: date of the date picker with the time of day of the time picker,
    // whole seconds.
    QDateTime periodStart() const;
    QDateTime periodEnd() const;
    void setPeriodStart(const QDateTime &naive);
    void setPeriodEnd(const QDateTime &naive);

    // True while the period is a quick one ("24 h", "7 dni", "30 dni") that ends now:
    // set by those buttons, cleared by any other change of the pickers.
    bool periodEndsNow() const { return m_periodEndsNow; }
    // The period's end moved on to `naive` as the data follows the live readings.
    void followPeriodEnd(const QDateTime &naive);

    PeriodStore &store() const { return m_store; }
    TablePageControl *tablePages() const { return m_tablePages; }
    TrendChart *trendChart() const { return m_chart; }
    QWidget *panelButton() const { return m_panel; }
    QTabWidget *pageControlData() const { return m_pageControlData; }

    PeriodDateEdit *startDatePicker() const { return m_inDate; }
    QTimeEdit *startTimePicker() const { return m_inTime; }
    PeriodDateEdit *endDatePicker() const { return m_outDate; }
    QTimeEdit *endTimePicker() const { return m_outTime; }

    QToolButton *getDataButton() const { return m_getData; }       // "Pobierz dane"
    QToolButton *csvButton() const { return m_csv; }               // "Zapisz do CSV"
    QToolButton *sensorReportButton() const { return m_pdf; }      // PfdButton
    QToolButton *summaryReportButton() const { return m_pdf2; }    // SpeedButton2
    QToolButton *openFolderButton() const { return m_openFolder; } // "Otwórz folder raportów"

    // "24 h", "7 dni", "30 dni": the period ending now, then a fetch (a click on GetDataButton).
    QToolButton *lastPeriodButton(int index) const { return m_lastPeriod[std::size_t(index)]; }
    static constexpr int LastPeriodCount = 3;
    // Where the panel is narrower than its row of controls (the first window, 900 pixels),
    // the three buttons give way to a menu on the fetch button and the buttons right of it
    // move left so the folder button stays whole.
    QMenu *lastPeriodMenu() const { return m_lastPeriodMenu; }
    bool panelCompact() const;

    QProgressBar *deviceProgress() const { return m_progressSens; } // ProgressBarSens
    QProgressBar *rowProgress() const { return m_progress; }        // ProgressBar

    // Work on another thread (fetch, CSV, reports): while it runs, the commands that read
    // the period's data are disabled, "Przerwij" shows beside the progress bars (Esc on
    // the tab does the same) and the bars follow `progress` (steps on the device bar,
    // parts on the row bar; rows of a scan with their estimate also as "Odczytano N z ~M
    // wierszy" in the work status). Null: the work has ended, bars back to 0.
    void setWork(const WorkProgress *progress);
    bool working() const { return m_work != nullptr; }
    QPushButton *stopButton() const { return m_stop; }
    // What the last work says in the progress area ("Przerwano: ..."); empty hides it,
    // or shows the incomplete mark while the tables hold an incomplete period.
    void setWorkStatus(const QString &text);
    // The tables hold a period that a fetch error cut short (why, in `reason`); empty: they
    // are complete. Shown as "Dane niepełne: …" in the progress area while it is set.
    void setIncomplete(const QString &reason);
    const QString &incompleteReason() const { return m_incomplete; }
    QLabel *workStatus() const { return m_workStatus; }
    // A note in place of the data pages (rich text; its link asks for setupLinkActivated),
    // for a program that has no configuration yet.
    void showSetupNote(const QString &html);
    QLabel *setupNote() const { return m_setupNote; }

signals:
    // "Przerwij" or Esc while work runs.
    void stopRequested();
    // The link of the setup note.
    void setupLinkActivated();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setLastPeriod(qint64 seconds);
    void arrangePanel(int width);
    void showProgress();

    PeriodStore &m_store;
    const DeviceTable *m_devices = nullptr;
    QWidget *m_panel;
    PeriodDateEdit *m_inDate;
    QTimeEdit *m_inTime;
    QLabel *m_dash;
    PeriodDateEdit *m_outDate;
    QTimeEdit *m_outTime;
    QToolButton *m_getData;
    QToolButton *m_csv;
    QToolButton *m_pdf;
    QToolButton *m_pdf2;
    QToolButton *m_openFolder;
    std::array<QToolButton *, 3> m_lastPeriod{};
    QMenu *m_lastPeriodMenu;
    QTabWidget *m_pageControlData;
    TablePageControl *m_tablePages;
    TrendChart *m_chart;
    QProgressBar *m_progressSens;
    QProgressBar *m_progress;
    QPushButton *m_stop;
    QLabel *m_workStatus;
    QLabel *m_setupNote = nullptr;
    QVBoxLayout *m_dataLayout;
    QPointer<QShortcut> m_escape; // on the window, made when work first starts
    QTimer *m_progressTimer;
    const WorkProgress *m_work = nullptr;
    bool m_periodEndsNow = false;
    bool m_showingRowEstimate = false; // the work status holds "Odczytano N z ~M wierszy"
    QString m_incomplete;
};

} // namespace orvek
