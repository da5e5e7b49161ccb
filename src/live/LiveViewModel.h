#pragma once

#include "config/DeviceTable.h"
#include "live/Indicator.h"
#include "live/LivePart.h"
#include "live/LiveRowLayout.h"

#include <QFont>
#include <QFontMetrics>
#include <QObject>
#include <QRect>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace orvek {

// A part addressed by its name, e.g. "ViewValue_0007" is {7, LivePart::Value}.
struct LivePartAddress {
    int device = 0;
    LivePart part = LivePart::Name;
    bool operator==(const LivePartAddress &) const = default;
};

// What a refresh pass writes into a row.
struct LiveRowValues {
    QString value;
    QString exceed1;
    QString exceed2;
    QString date;
    Indicator indicator = Indicator::None;
    std::optional<qint64> readingSeconds; // DT as naive seconds, when it could be read
    bool operator==(const LiveRowValues &) const = default;
};

// The texts, pictures and geometry of every live row, without any widget: the view paints
// the visible rows from it. Geometry is in content pixels, placed by the row layout.
class LiveViewModel : public QObject {
    Q_OBJECT
public:
    explicit LiveViewModel(QObject *parent = nullptr);
    explicit LiveViewModel(const LiveRowLayout &layout, QObject *parent = nullptr);

    static QString partPrefix(LivePart part);
    static QString partName(int device, LivePart part);
    // Any prefix and at least four digits; nullopt for another text.
    static std::optional<LivePartAddress> parsePartName(const QString &name);
    static QFont font(LivePart part);
    const LiveRowLayout &layout() const { return m_layout; }
    // Places the parts anew (the view widens its columns with the window).
    void setLayout(const LiveRowLayout &layout) { m_layout = layout; }

    // Creates the rows of all devices once; a second call leaves the first rows in place.
    void build(const DeviceTable &devices, bool fullName);
    int liveRowCount() const { return int(m_rows.size()); }
    const DeviceTable &devices() const { return m_devices; }
    bool fullName() const { return m_fullName; }

    QString text(int device, LivePart part) const;
    QString text(const QString &partName) const; // empty for a name of no part
    Indicator indicator(int device) const { return m_rows[std::size_t(device)].values.indicator; }
    const LiveRowValues &values(int device) const { return m_rows[std::size_t(device)].values; }
    // Sets what a refresh read; emits rowChanged only when something differs.
    bool setValues(int device, LiveRowValues values);
    // Marks the rows whose reading is older than staleAfter seconds at `now` (naive
    // seconds); staleAfter 0 marks none. Emits rowChanged for rows whose mark changed.
    void setStaleness(qint64 now, int staleAfter);
    // How old a stale row's reading is, in seconds; nullopt for a row that is not stale.
    std::optional<qint64> staleAge(int device) const { return m_rows[std::size_t(device)].staleAge; }
    // When passes fail: every row is marked as not current, stale since the last good pass
    // `ageSeconds` ago; nullopt (a good pass) takes the mark away again (and the stale
    // marks with it, until the next setStaleness).
    void setNotCurrent(std::optional<qint64> ageSeconds);
    bool notCurrent() const { return m_notCurrent; }

    // Labels are sized to their text, the image to its picture (0 x 0 without one);
    // Series has no geometry (a null rect).
    QRect geometry(int device, LivePart part) const;
    QRect geometry(const QString &partName) const;
    // The band that holds every part of a row, for repainting it.
    QRect rowBounds(int device) const { return m_layout.band(device); }
    int contentHeight() const { return m_layout.contentHeight(liveRowCount()); }
    // The rows whose band meets a content rectangle.
    LiveRowSpan rowsMeeting(const QRect &content) const { return m_layout.rowsMeeting(content, liveRowCount()); }
    // The device whose indicator picture lies under a content point.
    std::optional<int> indicatorAt(const QPoint &content) const;

    // The separator width follows the viewport: its width less the layout's inset, at least 0.
    void setViewportWidth(int width);
    int lineWidth() const { return m_lineWidth; }

signals:
    void rowChanged(int device);
    void lineWidthChanged(int width);

private:
    struct Row {
        QString name;
        QString project;
        QString stage;
        LiveRowValues values;
        std::optional<qint64> staleAge;
    };

    const QFontMetrics &metrics(LivePart part) const;

    LiveRowLayout m_layout;
    DeviceTable m_devices;
    bool m_fullName = false;
    std::vector<Row> m_rows;
    int m_lineWidth = 0;
    bool m_notCurrent = false;
    mutable std::array<std::optional<QFontMetrics>, 4> m_metrics;
};

} // namespace orvek
