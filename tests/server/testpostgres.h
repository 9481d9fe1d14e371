#pragma once

// A PostgreSQL server of the test program's own: a cluster made by initdb in
// a temporary folder, started by pg_ctl on a free loopback port, run as
// "nobody" when the tests run as root (PostgreSQL refuses root), stopped
// when the object goes. The library tests take their database from here
// when the environment says WENSI_TEST_DATABASE=postgresql.

#include "server/database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <optional>
#include <unistd.h>

namespace wensi::test {

class TestPostgres
{
public:
    // The folder of initdb and pg_ctl (the newest installed), or empty.
    static QString binDir()
    {
        const QDir versions(QStringLiteral("/usr/lib/postgresql"));
        QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        std::sort(found.begin(), found.end(), [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
        for (const QString &version : found) {
            const QString bin = versions.filePath(version + QStringLiteral("/bin"));
            if (QFile::exists(bin + QStringLiteral("/initdb")) && QFile::exists(bin + QStringLiteral("/pg_ctl")))
                return bin;
        }
        return {};
    }

    static bool wanted() { return qEnvironmentVariable("WENSI_TEST_DATABASE") == QLatin1String("postgresql"); }

    // durable: the server's own settings for writes (fsync on), as a
    // deployment has them; tests go without.
    explicit TestPostgres(bool durable = false) : m_durable(durable) {}
    ~TestPostgres() { stop(); }
    TestPostgres(const TestPostgres &) = delete;
    TestPostgres &operator=(const TestPostgres &) = delete;

    // Makes and starts the cluster; an empty text when it runs.
    QString start()
    {
        const QString bin = binDir();
        if (bin.isEmpty())
            return QStringLiteral("initdb and pg_ctl are not installed");
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        // The server's user must own its folder.
        if (::geteuid() == 0 && ::chown(QFile::encodeName(m_dir.path()).constData(), 65534, 65534) != 0)
            return QStringLiteral("cannot hand the folder to nobody");
        {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                return QStringLiteral("no free port");
            m_port = probe.serverPort();
        }
        const QString data = m_dir.filePath(QStringLiteral("data"));
        QString out;
        if (!run(bin + QStringLiteral("/initdb"),
                 {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("wensi"), QStringLiteral("-A"),
                  QStringLiteral("trust"), QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                  QStringLiteral("-N")},
                 &out))
            return QStringLiteral("initdb failed: ") + out;
        const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c max_connections=150 %3")
                                    .arg(m_port)
                                    .arg(m_dir.path(),
                                         m_durable ? QStringLiteral("-c shared_buffers=128MB")
                                                   : QStringLiteral("-c fsync=off -c synchronous_commit=off "
                                                                    "-c full_page_writes=off -c shared_buffers=16MB"));
        m_pgCtl = {bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), data, QStringLiteral("-l"),
                   m_dir.filePath(QStringLiteral("server.log")), QStringLiteral("-w"), QStringLiteral("-t"),
                   QStringLiteral("60"), QStringLiteral("-o"), options};
        if (!run(m_pgCtl.first(), m_pgCtl.mid(1) + QStringList{QStringLiteral("start")}, &out))
            return QStringLiteral("pg_ctl start failed: ") + out + serverLog();
        m_started = true;
        QSqlDatabase admin = server::addConnection(*location(), QStringLiteral("test-postgres-admin"));
        if (!admin.open())
            return QStringLiteral("cannot connect: ") + admin.lastError().text();
        return {};
    }

    // Stops the server (its clients' connections end) and starts it again.
    QString restart()
    {
        QString out;
        if (!run(m_pgCtl.first(), m_pgCtl.mid(1) + QStringList{QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("stop")}, &out))
            return QStringLiteral("pg_ctl stop failed: ") + out;
        if (!run(m_pgCtl.first(), m_pgCtl.mid(1) + QStringList{QStringLiteral("start")}, &out))
            return QStringLiteral("pg_ctl start failed: ") + out + serverLog();
        QSqlDatabase admin = QSqlDatabase::database(QStringLiteral("test-postgres-admin"), false);
        admin.close();
        return admin.open() ? QString() : admin.lastError().text();
    }

    quint16 port() const { return m_port; }
    QString url() const { return QStringLiteral("postgresql://wensi@127.0.0.1:%1/postgres").arg(m_port); }
    std::optional<server::DatabaseLocation> location() const { return server::parseDatabaseUrl(url(), nullptr); }
    QString serverLog() const
    {
        QFile log(m_dir.filePath(QStringLiteral("server.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    // Empties the database, keeping the tables (the first library opened
    // on it made them; making them again for every test costs more than the
    // test).
    bool reset()
    {
        QSqlQuery query(QSqlDatabase::database(QStringLiteral("test-postgres-admin")));
        if (!query.exec(QStringLiteral("SELECT to_regclass('public.schema_version') IS NOT NULL")) || !query.next())
            return false;
        if (!query.value(0).toBool())
            return true;
        query.finish();
        QStringList tables;
        if (!query.exec(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = 'public' "
                                       "AND tablename <> 'schema_version'")))
            return false;
        while (query.next())
            tables.append(query.value(0).toString());
        return query.exec(QStringLiteral("TRUNCATE %1 RESTART IDENTITY").arg(tables.join(QStringLiteral(", "))));
    }

    // Immediate shutdown, straight to the postmaster: no process is started
    // here, so it works while the program ends too.
    void stop()
    {
        if (!m_started)
            return;
        m_started = false;
        if (QSqlDatabase::contains(QStringLiteral("test-postgres-admin"))) {
            QSqlDatabase::database(QStringLiteral("test-postgres-admin"), false).close();
            QSqlDatabase::removeDatabase(QStringLiteral("test-postgres-admin"));
        }
        QFile pidFile(m_dir.filePath(QStringLiteral("data/postmaster.pid")));
        if (!pidFile.open(QIODevice::ReadOnly))
            return;
        const pid_t pid = pid_t(pidFile.readLine().trimmed().toInt());
        if (pid <= 0 || ::kill(pid, SIGQUIT) != 0)
            return;
        for (int i = 0; i < 200 && ::kill(pid, 0) == 0; ++i)
            QThread::msleep(25);
    }

private:
    bool run(const QString &program, const QStringList &args, QString *out)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setWorkingDirectory(m_dir.path());
        if (::geteuid() == 0)
            process.start(QStringLiteral("runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("nobody"),
                                                                 QStringLiteral("--"), program}
                                                         + args);
        else
            process.start(program, args);
        const bool ok = process.waitForFinished(90000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
        *out = QString::fromLocal8Bit(process.readAll());
        return ok;
    }

    QTemporaryDir m_dir;
    bool m_durable = false;
    QStringList m_pgCtl;   // pg_ctl and its options, without the command
    quint16 m_port = 0;
    bool m_started = false;
};

// The database a library under test uses: nullopt (the SQLite file in its
// folder) unless the tests run on PostgreSQL, when it is the shared test
// database, emptied first.
inline TestPostgres *&testPostgres()
{
    static TestPostgres *instance = nullptr;
    return instance;
}

inline std::optional<server::DatabaseLocation> freshTestDatabase()
{
    TestPostgres *postgres = testPostgres();
    if (!postgres)
        return std::nullopt;
    if (!postgres->reset())
        qWarning("cannot empty the test database");
    return postgres->location();
}

// Arguments that point a wensibao-server at the same database.
inline QStringList testDatabaseArgs()
{
    TestPostgres *postgres = testPostgres();
    if (!postgres)
        return {};
    return {QStringLiteral("--database"), postgres->url()};
}

} // namespace wensi::test
