#pragma once

// A measurement table shaped as on a site, written quickly with the SEQUENCE engine: every
// device once a minute, the rows of all devices interleaved in time (so one device's rows
// are spread over the whole table), on a server whose buffer pool is smaller than the table.
#include "TestDatabase.h"
#include "config/DeviceTable.h"
#include "db/CDataBase.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <initializer_list>
#include <utility>
#include <cstdint>

namespace orvek::bench {

// Device i of a site table: key "G_D<i>".
inline DeviceRecord SiteDevice(int i)
{
    DeviceRecord d;
    d.dev_group = QStringLiteral("G");
    d.dev_name = QStringLiteral("D%1").arg(i);
    d.dev_name_ext = QStringLiteral("Czujnik %1").arg(i);
    d.dev_val_unit = QStringLiteral("°C");
    d.dev_val_type = QStringLiteral("T");
    d.dev_decimal = 2;
    d.dev_val_color = 0x00A05010u + std::uint32_t(i) * 0x0B0713u;
    return d;
}

// Devices 0..count-1 of a site table.
inline DeviceTable SiteDevices(int count)
{
    DeviceTable devices;
    for (int i = 0; i < count; ++i)
        devices.append(SiteDevice(i));
    return devices;
}

// Opens `connection` on the private server's database as the benchmarks' login; false when it fails.
inline bool ConnectToDatabase(const test::TestDatabase &db, const QString &table, CDataBase &connection)
{
    const ConnectionSettings settings = db.connectionSettings(table);
    connection.SetParameters(settings.user, settings.password, settings.host, settings.name);
    return connection.Connect() == 0;
}

// The first minute of a site table.
inline QString SiteTableStart()
{
    return QStringLiteral("2024-01-01 00:00:00");
}

// Creates an empty measurement table `table` with only a primary key.
inline void CreateMeasurementTable(test::TestDatabase &db, const QString &table)
{
    db.exec(QStringLiteral(
                "CREATE TABLE `%1` (ID BIGINT AUTO_INCREMENT PRIMARY KEY, DT DATETIME NULL,"
                " SENSOR VARCHAR(200) NOT NULL, VALUE DOUBLE NULL, UNIT VARCHAR(32) NULL,"
                " VALUETYPE VARCHAR(32) NULL, RSSI VARCHAR(32) NULL, EXCEEDI DOUBLE NULL,"
                " ALARMI VARCHAR(8) NULL, EXCEEDII DOUBLE NULL, ALARMII VARCHAR(8) NULL,"
                " ALARM VARCHAR(8) NULL, TYPE VARCHAR(64) NULL) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4")
                .arg(table));
}

// Creates `table` (primary key only) with rowCount rows of deviceCount devices.
inline void CreateSiteTable(test::TestDatabase &db, const QString &table, int deviceCount, qint64 rowCount)
{
    CreateMeasurementTable(db, table);
    db.exec(QStringLiteral(
                "INSERT INTO `%1` (DT, SENSOR, VALUE, UNIT, VALUETYPE, RSSI, EXCEEDI, ALARMI, EXCEEDII, ALARMII, ALARM, TYPE)"
                " SELECT '%4' + INTERVAL (seq DIV %2) MINUTE, CONCAT('G_D', seq MOD %2),"
                " IF(seq MOD 97 = 0, NULL, ROUND(20 + 8 * SIN((seq DIV %2) / 3000 + seq MOD %2) + ((seq * 7919) MOD 100) / 200, 2)),"
                " '°C', 'T', '-71', IF(seq MOD 50 = 0, 90.5, NULL), IF(seq MOD 50 = 0, 'H', NULL), NULL, NULL,"
                " IF(seq MOD 1000 = 0, 'C', NULL), 'pomiar' FROM seq_0_to_%3")
                .arg(table)
                .arg(deviceCount)
                .arg(rowCount - 1)
                .arg(SiteTableStart()));
}

// Makes the server's buffer pool 128 MB (smaller than a site table); the returned size
// puts it back (RestoreBufferPool).
inline QString ShrinkBufferPool(test::TestDatabase &db)
{
    const QString pool = db.scalar(QStringLiteral("SELECT @@innodb_buffer_pool_size"));
    db.exec(QStringLiteral("SET GLOBAL innodb_buffer_pool_size = 134217728"));
    return pool;
}

inline void RestoreBufferPool(test::TestDatabase &db, const QString &pool)
{
    db.exec(QStringLiteral("SET GLOBAL innodb_buffer_pool_size = %1").arg(pool));
}

// Writes each (file name, bytes) into folder; false when one cannot be written.
inline bool WriteFiles(const QString &folder, std::initializer_list<std::pair<const char *, QByteArray>> files)
{
    for (const auto &[name, bytes] : files) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

// The program folder of a site of `deviceCount` devices on `table`: device list,
// connection.ini and `configIni` as config.ini.
inline bool WriteSiteProgramFolder(const QString &folder, const test::TestDatabase &db, const QString &table,
                                   int deviceCount, const QByteArray &configIni)
{
    QByteArray devices =
        "dev_enable;dev_group;dev_name;dev_name_ext;dev_project;dev_stage;dev_ip;dev_port;"
        "dev_protocol;dev_slave_id;dev_function;dev_address;dev_datatype;dev_decimal;dev_alarm_low;"
        "dev_alarm_his;dev_alarm_high;dev_alarm_lowlow;dev_alarm_hishis;dev_alarm_highhigh;"
        "dev_min_val;dev_max_val;dev_val_type;dev_val_unit;dev_val_color;dev_description\n";
    for (int i = 0; i < deviceCount; ++i)
        devices += QStringLiteral("1;G;D%1;Czujnik %1;Projekt;Etap;10.0.0.1;502;TCP;1;3;100;float;2;10;1;30;-;-;-;0;50;T;°C;#FF8000;\n")
                       .arg(i)
                       .toUtf8();
    const QByteArray connection = QStringLiteral("[DataBase]\nName=%1\nPassword=%2\nUser=%3\nHost=%4\nTable=%5\n"
                                                 "[Config]\nPath=%6\n")
                                      .arg(db.name(), db.password(), db.user(), db.host(), table,
                                           QDir(folder).filePath(QStringLiteral("urzadzenia.csv")))
                                      .toUtf8();
    return WriteFiles(folder, {{"urzadzenia.csv", devices}, {"connection.ini", connection}, {"config.ini", configIni}});
}

} // namespace orvek::bench
