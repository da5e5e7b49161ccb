/*
 * Checks how the TLS settings of a connection file decide whether CDataBase connects, whether the
 * link is encrypted and which error is reported. Setup makes throwaway certificates, starts a
 * scratch server that uses them and creates accounts with other login methods. Each data row then
 * picks a server, a certificate and settings; connect() writes them to an ini file, reads them
 * back, connects and compares the outcome. The certificate on show is state shared between rows,
 * so each row names the one it needs. A last test sets TLS directly, without a file.
 */
#include "config/Settings.h"
#include "db/CDataBase.h"
#include "ScratchServer.h"
#include "TestDatabase.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <mysql.h>

using namespace orvek;

namespace {

// A CA; server certificates it signed: "server" for 127.0.0.1 and localhost, "expired" for
// the same names but out of date, "elsewhere" for another host; and an unrelated CA.
bool makeCertificates(const QString &dir)
{
    // With set -e the first failing command ends the script with a non-zero code, so a half-made
    // set of certificates is reported as failure. sign takes the file name, the common name, the
    // alternative names and the days of validity; -1 puts the end date in the past. The live files
    // are the copies the server is started with.
    const char *script =
        "set -e\n"
        "key='-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes'\n"
        "openssl req -x509 $key -keyout ca.key -out ca.pem -days 2 -subj /CN=orvek-test-ca\n"
        "openssl req -x509 $key -keyout other.key -out other.pem -days 2 -subj /CN=orvek-other-ca\n"
        "sign() {\n"
        "  openssl req $key -keyout $1.key -out $1.csr -subj /CN=$2\n"
        "  printf 'subjectAltName=%s\\nbasicConstraints=CA:FALSE\\n' \"$3\" >$1.ext\n"
        "  openssl x509 -req -in $1.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days $4 -extfile $1.ext -out $1.pem\n"
        "}\n"
        "sign server localhost IP:127.0.0.1,DNS:localhost 2\n"
        "sign expired localhost IP:127.0.0.1,DNS:localhost -1\n"
        "sign elsewhere db.example.invalid DNS:db.example.invalid 2\n"
        "cp server.pem live.pem && cp server.key live.key\n";
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), QString::fromLatin1(script)});
    // The exit code means something only after a normal exit, so a crashed shell is ruled out
    // first. A shell that cannot start or runs over a minute fails in waitForFinished.
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// The session's cipher as the server reports it; empty on a plain link.
QString sessionCipher(CDataBase &db)
{
    MYSQL *mysql = db.handle();
    if (!mysql || mysql_query(mysql, "SHOW SESSION STATUS LIKE 'Ssl_cipher'") != 0)
        return QStringLiteral("<query failed>");
    MYSQL_RES *result = mysql_store_result(mysql);
    MYSQL_ROW row = result ? mysql_fetch_row(result) : nullptr;
    // Column 0 is the variable's name and column 1 its value. The text is copied here because row
    // points into result, which is freed next.
    const QString cipher = row && row[1] ? QString::fromLatin1(row[1]) : QString();
    if (result)
        mysql_free_result(result);
    return cipher;
}

} // namespace

class TestDbTls : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<test::ScratchServer> m_server;
    // Zero means that the scratch server is not running.
    quint16 m_tlsPort = 0;
    // This flag and m_pam record whether the plugin's account could be created; tests that need
    // the account skip when it is false.
    bool m_ed25519 = false;
    bool m_pam = false;
    QString m_certificate = QStringLiteral("server"); // the one the server shows

    // The server shows another of the certificates from now on.
    bool useCertificate(const QString &name)
    {
        if (name == m_certificate)
            return true;
        // The server knows only the fixed paths live.pem and live.key, so a change of certificate
        // replaces the contents under those names. Certificate and key have to change together, as
        // they form a pair.
        for (const char *suffix : {".pem", ".key"}) {
            const QString live = m_dir.filePath(QStringLiteral("live") + QLatin1String(suffix));
            // QFile::copy does not overwrite an existing file, so the old one has to go first.
            QFile::remove(live);
            if (!QFile::copy(m_dir.filePath(name + QLatin1String(suffix)), live))
                return false;
        }
        // The server keeps using the certificate it has loaded until FLUSH SSL makes it read the
        // files again.
        m_server->sql(QStringLiteral("FLUSH SSL"));
        m_certificate = name;
        return true;
    }

private slots:
    void initTestCase()
    {
        if (!test::TestDatabase::serverAvailable())
            QSKIP("no private database server (run through scripts/test)");
        QVERIFY(m_dir.isValid());
        QVERIFY2(makeCertificates(m_dir.path()), "openssl could not make the test certificates");
        m_server = std::make_unique<test::ScratchServer>(QStringLiteral("tls"));
        m_tlsPort = m_server->start({QStringLiteral("--ssl-ca=") + m_dir.filePath(QStringLiteral("ca.pem")),
                                     QStringLiteral("--ssl-cert=") + m_dir.filePath(QStringLiteral("live.pem")),
                                     QStringLiteral("--ssl-key=") + m_dir.filePath(QStringLiteral("live.key"))});
        QVERIFY2(m_tlsPort != 0, "the TLS server did not start");
        m_server->sql(QStringLiteral("CREATE DATABASE IF NOT EXISTS tlsdb"));
        // Accounts of other login methods, where the server has the plugin.
        m_server->sql(QStringLiteral("INSTALL SONAME 'auth_ed25519'; CREATE USER 'ed_user'@'127.0.0.1' "
                                     "IDENTIFIED VIA ed25519 USING PASSWORD('ed-haslo'); "
                                     "GRANT ALL ON tlsdb.* TO 'ed_user'@'127.0.0.1'"));
        // Counting the account shows whether both the plugin and the user were created: "1" if so,
        // "0" on a server without the plugin.
        m_ed25519 = m_server->sql(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE user='ed_user'")).trimmed() == u"1";
        // This account gets no grant on tlsdb, since no test here expects it to log in.
        m_server->sql(QStringLiteral("INSTALL SONAME 'auth_pam'; CREATE USER 'pam_user'@'127.0.0.1' "
                                     "IDENTIFIED VIA pam"));
        m_pam = m_server->sql(QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE user='pam_user'")).trimmed() == u"1";
    }

    // The server object goes before m_dir, whose files the server was started with. After a
    // skipped setup the pointer is null and reset does nothing.
    void cleanupTestCase() { m_server.reset(); }

    // Qt Test calls this before connect() and then runs connect() once for each row.
    void connect_data()
    {
        QTest::addColumn<QString>("server");   // "tls": the scratch server with TLS; "plain": the main one
        QTest::addColumn<QString>("keys");     // extra [DataBase] lines; {ca} and {other} stand for the CA files
        QTest::addColumn<QString>("user");     // empty: the admin account
        QTest::addColumn<QString>("password"); // with user
        QTest::addColumn<bool>("connects");
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<QString>("reason");   // a piece of lastError when it does not connect
        QTest::addColumn<QString>("certificate"); // the one the TLS server shows

        QTest::newRow("SSL=2 with the right CA: encrypted")
            << "tls" << "SSL=2\nSSLCA={ca}" << "" << "" << true << true << "" << "server";
        QTest::newRow("SSL=2 with a wrong CA: refused")
            << "tls" << "SSL=2\nSSLCA={other}" << "" << "" << false << false << "" << "server";
        QTest::newRow("SSL=1 without a CA: encrypted")
            << "tls" << "SSL=1" << "" << "" << true << true << "" << "server";
        // The failure matters here: a client that fell back to a plain link would connect and
        // break this row.
        QTest::newRow("SSL=1 against a server without TLS: refused")
            << "plain" << "SSL=1" << "" << "" << false << false << "server does not support it" << "server";
        QTest::newRow("no SSL key: plain, as before") << "plain" << "" << "" << "" << true << false << "" << "server";
        QTest::newRow("no SSL key on a TLS server: plain") << "tls" << "" << "" << "" << true << false << "" << "server";
        // connect() requires ReadConnectionSettings to succeed for every row, so a bad value such
        // as "yes" has to travel through the settings and be refused by Connect.
        QTest::newRow("SSL=yes: refused, not guessed")
            << "tls" << "SSL=yes\nSSLCA={ca}" << "" << "" << false << false << "SSL must be 0, 1 or 2" << "server";
        QTest::newRow("SSLCA file missing")
            << "tls" << "SSL=2\nSSLCA=/nie/ma/ca.pem" << "" << "" << false << false << "SSLCA file not found" << "server";
        QTest::newRow("wrong password: the reason, not the password")
            << "tls" << "" << "orvek_admin" << "Zle-Haslo-77" << false << false << "Access denied" << "server";
        QTest::newRow("ed25519 login: allowed") << "tls" << "" << "ed_user" << "ed-haslo" << true << false << "" << "server";
        QTest::newRow("login asking for the password in clear: refused")
            << "tls" << "" << "pam_user" << "pam-haslo" << false << false << "restricted_auth" << "server";
        // Encryption alone is not enough for sending the password in clear: SSL=1 without a CA
        // does not establish who the peer is.
        QTest::newRow("in clear over TLS to an unchecked peer: refused")
            << "tls" << "SSL=1" << "pam_user" << "pam-haslo" << false << false << "restricted_auth" << "server";

        // What SSL=1 and SSL=2 check, as the README says.
        QTest::newRow("SSL=1 without a CA: an expired certificate is not checked")
            << "tls" << "SSL=1" << "" << "" << true << true << "" << "expired";
        QTest::newRow("SSL=1 with SSLCA: the chain and dates are checked")
            << "tls" << "SSL=1\nSSLCA={ca}" << "" << "" << false << false << "certificate has expired" << "expired";
        // The certificate is signed by the given CA and in date but names only db.example.invalid,
        // while the client connects to 127.0.0.1. SSL=1 accepts that; the same certificate is
        // refused under SSL=2 below.
        QTest::newRow("SSL=1 with SSLCA: the host name is not")
            << "tls" << "SSL=1\nSSLCA={ca}" << "" << "" << true << true << "" << "elsewhere";
        QTest::newRow("SSL=1 with a wrong CA: refused")
            << "tls" << "SSL=1\nSSLCA={other}" << "" << "" << false << false << "" << "server";
        QTest::newRow("SSL=2: an expired certificate is refused")
            << "tls" << "SSL=2\nSSLCA={ca}" << "" << "" << false << false << "certificate has expired" << "expired";
        QTest::newRow("SSL=2: another host's certificate is refused, naming the host")
            << "tls" << "SSL=2\nSSLCA={ca}" << "" << "" << false << false
            << "not issued for the host name \"127.0.0.1\"" << "elsewhere";
        // The test CA exists only in the temporary directory, so the system's store cannot vouch
        // for the server.
        QTest::newRow("SSL=2 without SSLCA: the system's CAs, which do not know this one")
            << "tls" << "SSL=2" << "" << "" << false << false << "" << "server";
    }

    void connect()
    {
        QFETCH(QString, server);
        QFETCH(QString, keys);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, connects);
        QFETCH(bool, encrypted);
        QFETCH(QString, reason);
        QFETCH(QString, certificate);
        QVERIFY(useCertificate(certificate));
        if (user == u"ed_user" && !m_ed25519)
            QSKIP("the server has no ed25519 plugin");
        if (user == u"pam_user" && !m_pam)
            QSKIP("the server has no PAM plugin");

        // This is created for TLS rows too, because its admin user and password also serve as the
        // default login on the scratch server.
        test::TestDatabase mainDatabase(QStringLiteral("tls"));
        const bool tls = server == u"tls";
        const QString host = tls ? QStringLiteral("127.0.0.1:%1").arg(m_tlsPort) : mainDatabase.host();
        const QString database = tls ? QStringLiteral("tlsdb") : mainDatabase.name();
        if (user.isEmpty()) {
            user = mainDatabase.user();
            password = mainDatabase.password();
        }
        keys.replace(QLatin1String("{other}"), m_dir.filePath(QStringLiteral("other.pem")));
        // For example, "SSL=2\nSSLCA={ca}" becomes an SSL line and an SSLCA line with the full
        // path of ca.pem.
        keys.replace(QLatin1String("{ca}"), m_dir.filePath(QStringLiteral("ca.pem")));

        const QString iniPath = m_dir.filePath(QStringLiteral("connection.ini"));
        QFile ini(iniPath);
        // All rows reuse one file, and Truncate keeps keys of the previous row from surviving into
        // this one.
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The five values go into a single arg() call, which fills all places in one pass. With
        // chained calls a password containing "%3" would have part of itself replaced.
        ini.write(QStringLiteral("[DataBase]\nName=%1\nPassword=%2\nUser=%3\nHost=%4\nTable=pomiary\n%5\n")
                      .arg(database, password, user, host, keys).toUtf8());
        // Closing writes out the buffered text, which must be on disk before the settings are read
        // by path.
        ini.close();
        ConnectionSettings settings;
        QVERIFY(ReadConnectionSettings(iniPath, settings));

        CDataBase db;
        db.SetParameters(settings.user, settings.password, settings.host, settings.name);
        db.SetTls(settings.tls);
        const bool opened = db.Connect() == 0;
        // A mismatch in either direction fails the row and prints lastError, which explains an
        // unexpected refusal.
        QVERIFY2(opened == connects, qPrintable(db.lastError()));
        if (opened) {
            QVERIFY(db.lastError().isEmpty());
            const QString cipher = sessionCipher(db);
            QVERIFY2(cipher.isEmpty() != encrypted, qPrintable(cipher));
        } else {
            QVERIFY(!db.lastError().isEmpty());
            // A row with an empty reason passes this for any message, so it settles only that the
            // login was refused.
            QVERIFY2(db.lastError().contains(reason), qPrintable(db.lastError()));
            // password holds what was really sent, including the admin one filled in above. The
            // isEmpty test is needed because every string contains the empty one.
            QVERIFY2(password.isEmpty() || !db.lastError().contains(password), qPrintable(db.lastError()));
        }
    }

    // Counterpart of the two refused pam_user rows: once the server's certificate and host name
    // are verified, the client may answer a request for the password in clear. The login still
    // fails, so only the error text can tell a refusal by the server from one by the client.
    void clearLoginToAVerifiedServerIsNotRefusedByTheClient()
    {
        if (!m_pam)
            QSKIP("the server has no PAM plugin");
        CDataBase db;
        db.SetParameters(QStringLiteral("pam_user"), QStringLiteral("pam-haslo"),
                         QStringLiteral("127.0.0.1:%1").arg(m_tlsPort), QStringLiteral("tlsdb"));
        ConnectionTls tls;
        tls.mode = TlsMode::Verified;
        tls.ca = m_dir.filePath(QStringLiteral("ca.pem"));
        db.SetTls(tls);
        // PAM itself turns the account down here; the point is that the client took part.
        QCOMPARE(db.Connect(), -1);
        QVERIFY2(!db.lastError().contains(QLatin1String("restricted")), qPrintable(db.lastError()));
        QVERIFY2(!db.lastError().contains(QLatin1String("pam-haslo")), qPrintable(db.lastError()));
    }
};

QTEST_GUILESS_MAIN(TestDbTls)
#include "tst_db_tls.moc"
