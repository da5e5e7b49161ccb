/*
 * Connects the live rows, the alarm list, its table model and the acknowledgement file. After each
 * pass it updates the list, tells the model, saves changed acknowledgements, then signals the new
 * count and the devices that got worse. Receivers of those signals therefore find the list already
 * up to date.
 */
#include "live/LiveAlarms.h"

#include "config/DeviceTable.h"
#include "live/LiveRefresh.h"
#include "live/LiveViewModel.h"

namespace orvek {

LiveAlarms::LiveAlarms(const LiveViewModel &rows, const QString &acknowledgementPath, QObject *parent)
    : QObject(parent), m_rows(rows), m_model(m_list, rows), m_file(acknowledgementPath)
{
    connect(&m_file, &AcknowledgementFile::writeFailed, this, &LiveAlarms::acknowledgementsNotSaved);
}

QString LiveAlarms::readAcknowledgements()
{
    AcknowledgementsRead read = m_file.read();
    m_fileHeld = read.state == AcknowledgementsRead::State::Corrupt;
    m_fileWarning = read.warning;
    // Kept apart from the list because setDevices builds a new list and has to hand these over
    // again.
    m_remembered = read.alarms;
    m_saved = read.alarms;
    // Sorted like the result of acknowledgements(), so that the comparison in saveIfChanged sees
    // only real differences.
    std::sort(m_saved.begin(), m_saved.end());
    m_list.setRemembered(m_remembered);
    return read.warning;
}

void LiveAlarms::setDevices(const DeviceTable &devices)
{
    m_model.beginListReset();
    m_list = AlarmList(SensorKeys(devices));
    m_list.setRemembered(m_remembered);
    m_model.endListReset();
}

void LiveAlarms::passEnded(qint64 nowSeconds)
{
    if (m_rows.notCurrent()) {
        // Nothing was read: the entries stay, their rows say "brak odczytu".
        m_model.passApplied();
        return;
    }
    std::vector<AlarmObservation> seen(std::size_t(m_rows.liveRowCount()));
    for (int i = 0; i < m_rows.liveRowCount(); ++i)
        seen[std::size_t(i)] = {m_rows.indicator(i), m_rows.values(i).readingSeconds};
    // The pass runs on a copy: only its result tells whether a reset is needed, and the model must
    // announce the reset before m_list changes.
    AlarmList next = m_list;
    const AlarmPassChange change = next.applyPass(seen, nowSeconds);
    if (change.listChanged) {
        m_model.beginListReset();
        m_list = std::move(next);
        m_model.endListReset();
        saveIfChanged(false);
    } else {
        m_model.passApplied();
    }
    if (m_unacknowledged != m_list.unacknowledgedCount()) {
        m_unacknowledged = m_list.unacknowledgedCount();
        emit unacknowledgedChanged(m_unacknowledged);
    }
    if (!change.worse.empty())
        emit enteredWorse(change.worse);
}

void LiveAlarms::acknowledge(const std::vector<int> &devices)
{
    if (!m_list.acknowledge(devices))
        return;
    m_model.rowsAcknowledged(devices);
    saveIfChanged(true);
    m_unacknowledged = m_list.unacknowledgedCount();
    emit unacknowledgedChanged(m_unacknowledged);
}

void LiveAlarms::saveIfChanged(bool userAcknowledged)
{
    // A corrupt file is not overwritten by what a pass changes; an acknowledgement by the user
    // lifts that hold.
    if (userAcknowledged) {
        m_fileHeld = false;
        m_fileWarning.clear();
    }
    std::vector<AcknowledgedAlarm> now = m_list.acknowledgements();
    if (now == m_saved || m_fileHeld)
        return;
    m_saved = std::move(now);
    m_file.save(m_saved);
}

} // namespace orvek
