#include <QtTest>
class TestDbReconnect : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};
QTEST_GUILESS_MAIN(TestDbReconnect)
#include "tst_db_reconnect.moc"
