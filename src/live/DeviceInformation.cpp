/*
 * Composes the text describing one device's configuration and shows it in a small window of fixed
 * size. The text is built in full first, then its name line is shortened to the measured width of
 * the label, and the uncut name moves to a tooltip. Each window owns its widgets and deletes
 * itself on closing.
 */
#include "live/DeviceInformation.h"

#include "common/FormatFixed.h"
#include "common/NameElision.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

namespace orvek {

namespace {

QString limitText(float limit, const DeviceRecord &device)
{
    // A limit that is not set shows as "-", still followed by the unit; a set one is written with
    // the device's own number of decimals.
    const QString number = isLimitSet(limit) ? FormatFixed(double(limit), device.dev_decimal) : QStringLiteral("-");
    return number + QLatin1Char(' ') + device.dev_val_unit;
}

// The message with its name line cut to a width before the device key, so the fixed
// window needs no scroll bar (the other lines wrap).
QString fitNameLine(const QString &text, const QFont &font, int width)
{
    const QFontMetricsF metrics(font);
    const QString namePrefix = QStringLiteral("Nazwa :: ");
    QStringList lines = text.split(u'\n');
    // split() returns at least one element, even for an empty text, so first() is valid.
    QString &line = lines.first();
    if (line.startsWith(namePrefix) && metrics.horizontalAdvance(line) > width) {
        // The prefix stays whole and only the name is cut, so the width of the prefix is taken off
        // first.
        const qreal room = width - metrics.horizontalAdvance(namePrefix);
        line = namePrefix + ElideName(line.mid(namePrefix.size()), metrics, room);
    }
    return lines.join(u'\n');
}

} // namespace

QString DeviceInformationText(const DeviceRecord &device, bool fullName)
{
    const QString br = QStringLiteral("\n");
    // The name has to stay the first line and keep this exact prefix: fitNameLine looks for it
    // there and otherwise leaves the text uncut.
    return QStringLiteral("Nazwa :: ") + DeviceDisplayName(device, fullName) + br
        + QStringLiteral("Projekt :: ") + device.dev_project + br
        + QStringLiteral("Etap :: ") + device.dev_stage + br + br
        + QStringLiteral("Alarm 1 :: próg górny :: ") + limitText(device.dev_alarm_high, device) + br
        + QStringLiteral("Alarm 1 :: hist.  +/- :: ") + limitText(device.dev_alarm_his, device) + br
        + QStringLiteral("Alarm 1 :: próg dolny :: ") + limitText(device.dev_alarm_low, device) + br + br
        + QStringLiteral("Alarm 2 :: próg górny :: ") + limitText(device.dev_alarm_highhigh, device) + br
        + QStringLiteral("Alarm 2 :: hist.  +/- :: ") + limitText(device.dev_alarm_hishis, device) + br
        + QStringLiteral("Alarm 2 :: próg dolny :: ") + limitText(device.dev_alarm_lowlow, device) + br + br
        + QStringLiteral("Komentarz :: ") + device.dev_description;
}

QWidget *ShowDeviceInformation(const DeviceTable &devices, int index, bool fullName, QWidget *parent)
{
    if (index < 0 || index >= devices.count())
        return nullptr;

    auto *window = new QDialog(parent);
    // The returned pointer is valid only until the window is closed, so a caller that keeps it
    // needs a guarded one such as QPointer.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Informacje..."));
    window->setObjectName(QStringLiteral("DeviceInformation"));
    window->setFixedSize(400, 250);

    auto *icon = new QLabel(window);
    const int side = window->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, window);
    icon->setPixmap(window->style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, window).pixmap(side, side));
    icon->setAlignment(Qt::AlignTop);

    constexpr int margin = 12;
    const QString full = DeviceInformationText(devices.at(index), fullName);
    auto *text = new QLabel(window);
    text->setObjectName(QStringLiteral("DeviceInformationText"));
    // Names and comments come from the device configuration; as plain text, a "<" in them is shown
    // and not read as markup.
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setWordWrap(true);
    // The three margins are the left edge, the gap between icon and text, and the right edge. With
    // an icon of 32 pixels this leaves 400 - 36 - 32 = 332. It must follow the layout set up
    // below.
    const int width = window->width() - 3 * margin - side;
    text->setText(fitNameLine(full, text->font(), width));
    // The texts differ only when the name was cut, so an uncut name gets no tooltip.
    if (text->text() != full)
        text->setToolTip(DeviceDisplayName(devices.at(index), fullName));

    auto *layout = new QHBoxLayout(window);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(margin);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(text, 1);

    window->setModal(false);
    window->show();
    return window;
}

} // namespace orvek
