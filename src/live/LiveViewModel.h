#pragma once

#include "config/DeviceTable.h"
#include "live/Indicator.h"

#include <QFont>
#include <QFontMetrics>
#include <QObject>
#include <QRect>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace orvek {

// The parts of one live row, in order of creation. Series is the device's chart line,
// which the main window creates; it shares the name part's text as its title.
enum class LivePart { Name, Series, Value, Image, Exceed1, Exceed2, Project, Stage, Date, Line };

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
// the visible rows from it. Geometry is in content pixels, row i starting at y = 48 * i.
class LiveViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr int RowPitch = 48;
    static constexpr int ImageLeft = 570;
    static constexpr int ImageTopOffset = 20;
    static constexpr int IndicatorSize = 16; // the indicator pictures are 16 x 16
    static constexpr int LineLeft = 20;
    static constexpr int LineTopOffset = 56;
    static constexpr int LineMargin = 40; // the line is 40 px narrower than the viewport
    static constexpr int Margin = 20;     // below the last row's line

    explicit LiveViewModel(QObject *parent = nullptr);

    static QString partPrefix(LivePart part);
    static QString partName(int device, LivePart part);
    // Any prefix and at least four digits; nullopt for another text.
    static std::optional<LivePartAddress> parsePartName(const QString &name);
    static QFont font(LivePart part);
    static int partLeft(LivePart part);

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

    // Labels are sized to their text, the image to its picture (0 x 0 without one);
    // Series has no geometry (a null rect).
    QRect geometry(int device, LivePart part) const;
    QRect geometry(const QString &partName) const;
    // The band that holds every part of a row, for repainting it.
    QRect rowBounds(int device) const;
    int contentHeight() const;

    // The separator width follows the viewport: its width minus 40, at least 0.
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

    DeviceTable m_devices;
    bool m_fullName = false;
    std::vector<Row> m_rows;
    int m_lineWidth = 0;
    mutable std::array<std::optional<QFontMetrics>, 4> m_metrics;
};

} // namespace orvek
