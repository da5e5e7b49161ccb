/*
 * Builds the reports tab and keeps its state: period pickers and commands on top, table and chart
 * pages in the middle, progress at the bottom. BuildDataTables resets the store for a device table
 * and then reveals the pages. While work runs, setWork holds a pointer to its counters, disables
 * the commands and starts a timer that polls them; setWork(nullptr) undoes this. One status label
 * serves both the work's messages and the note on incomplete data. Buttons have fixed positions,
 * which arrangePanel adapts to the panel's width.
 */
#include "historyview/ReportsTab.h"

#include "common/NaiveDateTime.h"
#include "common/CountText.h"
#include "common/WorkProgress.h"
#include "config/DeviceTable.h"
#include "history/PeriodStore.h"
#include "historyview/DrawnIcons.h"
#include "historyview/PeriodDateEdit.h"
#include "historyview/PeriodTimeEdit.h"
#include "historyview/TablePageControl.h"
#include "historyview/TrendChart.h"

#include <QLabel>
#include <QMenu>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace orvek {

namespace {

QFont pickerFont()
{
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(16);
    return font;
}

void stylePicker(QWidget *picker, const char *name, const QRect &geometry, bool grey)
{
    picker->setObjectName(QString::fromLatin1(name));
    picker->setFont(pickerFont());
    picker->setGeometry(geometry);
    if (grey) {
        QPalette palette = picker->palette();
        palette.setColor(QPalette::Text, Qt::gray);
        picker->setPalette(palette);
    }
}

QTimeEdit *makeTimePicker(QWidget *parent, const char *name, int x)
{
    auto *picker = new PeriodTimeEdit(parent);
    stylePicker(picker, name, QRect(x, 4, 140, 40), false);
    return picker;
}

QToolButton *makeButton(QWidget *parent, const char *name, int x, const QString &hint, const QIcon &icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(x, 4, 40, 40);
    button->setAutoRaise(true);
    button->setIcon(icon);
    button->setIconSize(QSize(32, 32));
    button->setToolTip(hint);
    return button;
}

QProgressBar *makeProgressBar(QWidget *parent, const char *name)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setFixedHeight(10);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->setValue(0);
    return bar;
}

} // namespace

ReportsTab::ReportsTab(PeriodStore &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("ReportSheet"));

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("PanelButton"));
    m_panel->setFixedHeight(50);

    m_inDate = new PeriodDateEdit(m_panel);
    stylePicker(m_inDate, "picker_in_d", QRect(3, 4, 150, 40), true);
    m_inTime = makeTimePicker(m_panel, "picker_in_t", 159);
    m_dash = new QLabel(QStringLiteral("-"), m_panel);
    m_dash->setObjectName(QStringLiteral("Label1"));
    m_dash->setGeometry(304, 16, 41, 13);
    m_dash->setAlignment(Qt::AlignCenter);
    m_outDate = new PeriodDateEdit(m_panel);
    stylePicker(m_outDate, "picker_out_d", QRect(336, 4, 150, 40), true);
    m_outTime = makeTimePicker(m_panel, "picker_out_t", 492);
    // The label ends at 304 + 41 = 345, past the left edge of the end date picker at 336, so it is
    // raised to stay in front.
    m_dash->raise();

    m_getData = makeButton(m_panel, "GetDataButton", 648, QStringLiteral("Pobierz dane"), downloadIcon());
    m_csv = makeButton(m_panel, "SpeedButton1", 730, QStringLiteral("Zapisz do CSV"), csvIcon());
    m_pdf = makeButton(m_panel, "PfdButton", 776, QStringLiteral("Generuj raport PDF"), pdfIcon());
    m_pdf2 = makeButton(m_panel, "SpeedButton2", 822, QStringLiteral("Generuj raport PDF"), pdfIcon());
    // On the tab over the panel, not in it: it opens the folder also while the panel is
    // disabled (no configuration, no connection). The panel stands at the tab's top left.
    m_openFolder = makeButton(this, "OpenFolderButton", 868, QStringLiteral("Otwórz folder raportów"),
                              folderIcon());

    // The last day, week or month up to now, in one click; right of the command buttons.
    struct LastPeriod {
        const char *label;
        const char *hint;
        qint64 seconds;
        int width;
    };
    static constexpr LastPeriod lastPeriods[LastPeriodCount] = {
        {"24 h", "Ostatnie 24 godziny: ustaw okres i pobierz dane", 24 * 3600, 44},
        {"7 dni", "Ostatnie 7 dni: ustaw okres i pobierz dane", 7 * 86400, 48},
        {"30 dni", "Ostatnie 30 dni: ustaw okres i pobierz dane", 30 * 86400, 54}};
    // Each button starts 4 pixels after the one before: 916, then 916 + 44 + 4 = 964, then 964 +
    // 48 + 4 = 1016, where the last one ends at 1070.
    int x = 916;
    for (int i = 0; i < LastPeriodCount; ++i) {
        auto *button = new QToolButton(m_panel);
        button->setObjectName(QStringLiteral("LastPeriodButton%1").arg(i));
        button->setText(QString::fromUtf8(lastPeriods[i].label));
        button->setToolTip(QString::fromUtf8(lastPeriods[i].hint));
        button->setGeometry(x, 11, lastPeriods[i].width, 26);
        x += lastPeriods[i].width + 4;
        const qint64 seconds = lastPeriods[i].seconds;
        connect(button, &QToolButton::clicked, this, [this, seconds] { setLastPeriod(seconds); });
        m_lastPeriod[std::size_t(i)] = button;
    }
    // Holds the same three periods for a panel too narrow for their buttons; arrangePanel attaches
    // it to the fetch button.
    m_lastPeriodMenu = new QMenu(m_getData);
    m_lastPeriodMenu->setObjectName(QStringLiteral("LastPeriodMenu"));
    for (const LastPeriod &period : lastPeriods) {
        const qint64 seconds = period.seconds;
        QString text = QString::fromUtf8(period.hint);
        // The menu text is the hint up to its colon, such as "Ostatnie 24 godziny".
        text.truncate(text.indexOf(u':'));
        m_lastPeriodMenu->addAction(text, this, [this, seconds] { setLastPeriod(seconds); });
    }
    // The filter hears of the panel's resizes, which is when arrangePanel runs.
    m_panel->installEventFilter(this);
    // A period edited by hand no longer ends now.
    for (QDateTimeEdit *picker : {static_cast<QDateTimeEdit *>(m_inDate), static_cast<QDateTimeEdit *>(m_inTime),
                                  static_cast<QDateTimeEdit *>(m_outDate), static_cast<QDateTimeEdit *>(m_outTime)})
        connect(picker, &QDateTimeEdit::dateTimeChanged, this, [this] { m_periodEndsNow = false; });
    // Enter in a picker fetches, as the fetch button does.
    for (QWidget *picker : {static_cast<QWidget *>(m_inDate), static_cast<QWidget *>(m_inTime),
                            static_cast<QWidget *>(m_outDate), static_cast<QWidget *>(m_outTime)})
        picker->installEventFilter(this);

    // The data pages fill the middle; the area stays blank until the tables are built.
    auto *dataArea = new QWidget(this);
    auto *dataLayout = new QVBoxLayout(dataArea);
    m_dataLayout = dataLayout;
    dataLayout->setContentsMargins(0, 0, 0, 0);
    m_pageControlData = new QTabWidget(dataArea);
    m_pageControlData->setObjectName(QStringLiteral("PageControlData"));
    auto *tabSheetData = new QWidget;
    tabSheetData->setObjectName(QStringLiteral("TabSheetData"));
    auto *dataPageLayout = new QVBoxLayout(tabSheetData);
    dataPageLayout->setContentsMargins(0, 0, 0, 0);
    m_tablePages = new TablePageControl(store, tabSheetData);
    m_tablePages->setObjectName(QStringLiteral("TablePageControl"));
    m_tablePages->hide();
    dataPageLayout->addWidget(m_tablePages);
    m_chart = new TrendChart;
    m_chart->setObjectName(QStringLiteral("TabSheetChart"));
    m_pageControlData->addTab(tabSheetData, QStringLiteral("Pomiary"));
    m_pageControlData->addTab(m_chart, QStringLiteral("Przebiegi"));
    // The chart is the page in front when the pages are first shown.
    m_pageControlData->setCurrentIndex(1);
    m_pageControlData->hide();
    dataLayout->addWidget(m_pageControlData);

    // The progress area: the two bars, and right of them while work runs or has something
    // to say, its status and the stop control.
    m_progressSens = makeProgressBar(this, "ProgressBarSens");
    m_progress = makeProgressBar(this, "ProgressBar");
    m_workStatus = new QLabel(this);
    m_workStatus->setObjectName(QStringLiteral("WorkStatus"));
    m_workStatus->hide();
    m_stop = new QPushButton(QStringLiteral("Przerwij"), this);
    m_stop->setObjectName(QStringLiteral("StopButton"));
    m_stop->setToolTip(QStringLiteral("Przerwij pracę (Esc)"));
    m_stop->hide();
    connect(m_stop, &QPushButton::clicked, this, &ReportsTab::stopRequested);
    m_progressTimer = new QTimer(this);
    // The counters are polled 20 times a second while work is set, however often the work changes
    // them.
    m_progressTimer->setInterval(50);
    connect(m_progressTimer, &QTimer::timeout, this, &ReportsTab::showProgress);
    auto *bars = new QVBoxLayout;
    bars->setContentsMargins(0, 0, 0, 0);
    bars->setSpacing(0);
    bars->addStretch(); // the bars keep to the bottom edge beside the taller button
    bars->addWidget(m_progressSens);
    bars->addWidget(m_progress);
    auto *progressArea = new QHBoxLayout;
    progressArea->setContentsMargins(0, 0, 0, 0);
    progressArea->setSpacing(4);
    progressArea->addLayout(bars, 1);
    progressArea->addWidget(m_workStatus);
    progressArea->addWidget(m_stop);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The folder button is in no layout: it lies over the panel, and arrangePanel moves it along
    // with the panel's own buttons.
    layout->addWidget(m_panel);
    layout->addWidget(dataArea, 1);
    layout->addLayout(progressArea);
}

void ReportsTab::setWork(const WorkProgress *progress)
{
    // The pointer is not owned. The counters must stay alive until the next setWork call, as the
    // timer reads through it.
    m_work = progress;
    const bool idle = progress == nullptr;
    // The folder button is not in this list, so running work does not disable it.
    for (QToolButton *command : {m_getData, m_csv, m_pdf, m_pdf2})
        command->setEnabled(idle);
    for (QToolButton *button : m_lastPeriod)
        button->setEnabled(idle);
    m_stop->setVisible(!idle);
    // Esc stops the work wherever the focus is in the window, also on another page.
    if (!idle && (!m_escape || m_escape->parent() != window())) {
        // The shortcut belongs to the window it was made for. When the tab has since moved to
        // another window, the old one goes and a new one is made there.
        delete m_escape;
        m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), window(), nullptr, nullptr, Qt::WindowShortcut);
        m_escape->setObjectName(QStringLiteral("StopShortcut"));
        connect(m_escape, &QShortcut::activated, this, &ReportsTab::stopRequested);
    }
    // Disabled while idle, so that Esc keeps its usual meaning in the window.
    if (m_escape)
        m_escape->setEnabled(!idle);
    if (idle) {
        m_progressTimer->stop();
        // Clears just a leftover row estimate. Any other text stays until the caller replaces it,
        // as ShowFetchOutcome does right after.
        if (m_showingRowEstimate)
            setWorkStatus(QString());
        m_showingRowEstimate = false;
        m_progressSens->setRange(0, 100);
        m_progressSens->setValue(0);
        // The range is restored as well as the value, since work may end while the bar is still in
        // its busy state of 0 to 0.
        m_progress->setRange(0, 100);
        m_progress->setValue(0);
        return;
    }
    // Removes the previous work's message; with incomplete data in the tables, their note shows
    // instead.
    setWorkStatus(QString());
    m_showingRowEstimate = false;
    // Shows the first reading at once instead of one timer interval later.
    showProgress();
    m_progressTimer->start();
}

void ReportsTab::showSetupNote(const QString &html)
{
    // Made on first use; later calls replace the text of the same label.
    if (!m_setupNote) {
        m_setupNote = new QLabel(this);
        m_setupNote->setObjectName(QStringLiteral("SetupNote"));
        m_setupNote->setTextFormat(Qt::RichText);
        m_setupNote->setWordWrap(true);
        m_setupNote->setAlignment(Qt::AlignCenter);
        m_setupNote->setMargin(24);
        m_setupNote->setTextInteractionFlags(Qt::TextBrowserInteraction);
        connect(m_setupNote, &QLabel::linkActivated, this, &ReportsTab::setupLinkActivated);
        m_dataLayout->addWidget(m_setupNote);
    }
    m_setupNote->setText(html);
    m_setupNote->show();
}

void ReportsTab::setWorkStatus(const QString &text)
{
    // An empty text means the work has nothing to say, which lets the note on incomplete data show
    // through. A text that is not empty hides the note without losing it.
    const QString shown = text.isEmpty() && !m_incomplete.isEmpty() ? QStringLiteral("Dane niepełne: ") + m_incomplete : text;
    m_workStatus->setText(shown);
    m_workStatus->setVisible(!shown.isEmpty());
}

void ReportsTab::setIncomplete(const QString &reason)
{
    m_incomplete = reason;
    // During work the label belongs to the work. The reason is kept and appears at the next empty
    // status.
    if (!m_work)
        setWorkStatus(QString());
}

void ReportsTab::showProgress()
{
    if (!m_work)
        return;
    if (m_work->restarted.load(std::memory_order_relaxed))
        setWorkStatus(QStringLiteral("Utracono połączenie z serwerem: pobieranie od początku z następnego serwera."));
    const int steps = m_work->stepsTotal.load(std::memory_order_relaxed);
    // At least 1, because Qt draws a range of 0 to 0 as a busy bar. The counters are read one by
    // one without ordering, so the done count is also capped to the total read here.
    m_progressSens->setRange(0, std::max(steps, 1));
    m_progressSens->setValue(std::min(m_work->stepsDone.load(std::memory_order_relaxed), std::max(steps, 1)));
    const std::int64_t total = m_work->partTotal.load(std::memory_order_relaxed);
    const bool estimated = m_work->partsEstimated.load(std::memory_order_relaxed);
    if (total < 0) {
        m_progress->setRange(0, 0); // busy: the count is not known yet
        return;
    }
    // The bar's range is an int: large counts are scaled down.
    int shift = 0;
    // Total and done are shifted alike, which keeps their ratio. For 5,000,000,000 rows the shift
    // is 2: the range becomes 1,250,000,000, and 2,000,000,000 rows read stand at 500,000,000,
    // still 40 percent.
    while ((total >> shift) > std::numeric_limits<int>::max())
        ++shift;
    const std::int64_t read = m_work->partsDone.load(std::memory_order_relaxed);
    const std::int64_t done = std::min(read, total);
    m_progress->setRange(0, std::max(1, int(total >> shift)));
    m_progress->setValue(int(done >> shift));
    // An estimate can turn out too low. With 1200 rows read of an estimated 1000, the text gives
    // 1200 for both numbers while the bar stands full.
    if (estimated) {
        setWorkStatus(QStringLiteral("Odczytano %1 z ~%2 wierszy")
                          .arg(GroupedCount(read), GroupedCount(std::max(read, total))));
        // Remembers that the label holds an estimate, so that once the total is exact this text is
        // cleared and other messages are not.
        m_showingRowEstimate = true;
    } else if (m_showingRowEstimate) {
        setWorkStatus(QString());
        m_showingRowEstimate = false;
    }
}

ReportsTab::~ReportsTab() = default;

void ReportsTab::setLastPeriod(qint64 seconds)
{
    const QDateTime end = naiveNow();
    setPeriodEnd(end);
    setPeriodStart(end.addSecs(-seconds));
    // Set after both setters, because their change signals clear the flag.
    m_periodEndsNow = true;
    // Goes through the button, so the fetch runs as if the user had clicked it, and not at all
    // while the button is disabled.
    m_getData->click();
}

bool ReportsTab::panelCompact() const
{
    // The attached menu is itself the mark of the compact layout; arrangePanel attaches and
    // removes it.
    return m_getData->menu() != nullptr;
}

void ReportsTab::arrangePanel(int width)
{
    constexpr int margin = 4;
    constexpr int fetchX = 648, fetchWidth = 40, compactFetchWidth = 54;
    QToolButton *const right[] = {m_csv, m_pdf, m_pdf2, m_openFolder};
    constexpr int rightX[] = {730, 776, 822, 868};
    // The last period button ends at 1070, so with the margin the full layout needs 1074 pixels.
    // Hidden buttons keep their geometry, so this also holds when the panel grows again.
    const int fullWidth = m_lastPeriod.back()->geometry().right() + 1 + margin;
    const bool compact = width < fullWidth;
    for (QToolButton *button : m_lastPeriod)
        button->setVisible(!compact);
    m_getData->setMenu(compact ? m_lastPeriodMenu : nullptr);
    m_getData->setPopupMode(compact ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
    // Wider in the compact layout to make room for the menu arrow.
    m_getData->setGeometry(fetchX, 4, compact ? compactFetchWidth : fetchWidth, 40);
    // As far left as needed for the folder button to end inside the panel, not onto the fetch button.
    const int overflow = rightX[3] + 40 + margin - width;
    // The overflow is 912 - width, and the shift stops at 730 - 710 = 20. A panel 900 wide shifts
    // by 12, and the folder button ends at 896; at 800 wide the shift stays 20, which keeps two
    // margins free beside the fetch button.
    const int shift = std::clamp(overflow, 0, rightX[0] - (fetchX + compactFetchWidth + 2 * margin));
    for (int i = 0; i < 4; ++i)
        right[i]->move(rightX[i] - shift, 4);
}

void ReportsTab::followPeriodEnd(const QDateTime &naive)
{
    setPeriodEnd(naive);
    // After setPeriodEnd, whose change signals would clear it.
    m_periodEndsNow = true;
}

bool ReportsTab::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is not consumed; it goes on to the panel as usual.
    if (watched == m_panel && event->type() == QEvent::Resize)
        arrangePanel(m_panel->width());
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter on the main keys and on the number pad both count. Returning true ends the event
        // here, before the picker handles it; with the panel disabled or work running, the key
        // goes on to the picker.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_panel->isEnabled() && !working()) {
            m_getData->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ReportsTab::BuildDataTables(const DeviceTable &devices, bool fullName)
{
    // An empty device table changes nothing: pages that are hidden stay hidden, and tables built
    // earlier stay as they are.
    if (devices.count() == 0)
        return;
    // The store is reset before the pages are built, since they read from it. The table is kept by
    // address, so `devices` must outlive its use by the tab.
    m_store.reset(&devices, fullName);
    m_devices = &devices;
    m_tablePages->show();
    m_tablePages->build(devices.count());
    m_pageControlData->show();
}

QDateTime ReportsTab::periodStart() const
{
    // With no date picked, the date passed on is the picker's minimum, 1 January 1000, and not an
    // invalid one.
    return makeNaive(m_inDate->date(), m_inTime->time());
}

QDateTime ReportsTab::periodEnd() const
{
    return makeNaive(m_outDate->date(), m_outTime->time());
}

void ReportsTab::setPeriodStart(const QDateTime &naive)
{
    m_inDate->setDate(naive.date());
    m_inTime->setTime(naive.time());
}

void ReportsTab::setPeriodEnd(const QDateTime &naive)
{
    // Date and time are set one after the other, so a listener may briefly see the new date with
    // the old time.
    m_outDate->setDate(naive.date());
    m_outTime->setTime(naive.time());
}

} // namespace orvek
