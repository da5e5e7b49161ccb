#pragma once

#include "config/DeviceTable.h"
#include "live/AcknowledgementFile.h"
#include "live/AlarmList.h"
#include "live/AlarmListModel.h"

#include <QObject>
#include <memory>
#include <vector>

namespace orvek {

class LiveViewModel;

// The live alarm list of the window: follows the live rows after every pass, keeps the
// user's acknowledgements in their file and says when devices enter a worse level.
// A corrupt file is left as it is until the user acknowledges something; a file that cannot
// be written is reported once and the acknowledgements then hold for this run.
class LiveAlarms : public QObject {
    Q_OBJECT
public:
    // acknowledgementPath: the file in the user's settings folder.
    LiveAlarms(const LiveViewModel &rows, const QString &acknowledgementPath, QObject *parent = nullptr);

    // Reads the acknowledgement file; the warning to show (a corrupt file), or empty.
    QString readAcknowledgements();
    // The devices of the live view, once it is built.
    void setDevices(const DeviceTable &devices);
    // After every live pass (a failed one too).
    void passEnded(qint64 nowSeconds);
    // Acknowledges the alarms of these devices.
    void acknowledge(const std::vector<int> &devices);

    const AlarmList &list() const { return m_list; }
    // The warning about a corrupt file, until the user acknowledges something.
    const QString &fileWarning() const { return m_fileWarning; }
    AlarmListModel &model() { return m_model; }
    AcknowledgementFile &file() { return m_file; }

signals:
    // Devices that entered a worse level in this pass (none at the first pass).
    void enteredWorse(const std::vector<int> &devices);
    void unacknowledgedChanged(int count);
    // Once per run: the file could not be written.
    void acknowledgementsNotSaved(const QString &message);

private:
    void saveIfChanged(bool userAcknowledged);

    const LiveViewModel &m_rows;
    AlarmList m_list;
    AlarmListModel m_model;
    AcknowledgementFile m_file;
    std::vector<AcknowledgedAlarm> m_saved; // what the file holds (or would, when held)
    std::vector<AcknowledgedAlarm> m_remembered;
    bool m_fileHeld = false; // a corrupt file: not written until the user acknowledges
    QString m_fileWarning;
    int m_unacknowledged = -1;
};

} // namespace orvek
