#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A CUPS scheduler of the test's own, started by the script private-cupsd in
// a temporary folder and reached only through its Unix socket. Construction
// starts it and points this process's libcups at it (CUPS_SERVER), so create
// the fixture before the first libcups call; the destructor stops it by its
// process id. The machine's own scheduler is never touched.
class CupsFixture
{
public:
    enum class Driver { Ppd, Raw };

    // The make-and-model that queues made with Driver::Ppd report.
    static constexpr const char *nickName = "NORVEL Tessiro M3 Series";

    explicit CupsFixture(int timeoutMs = 15000);
    ~CupsFixture();
    CupsFixture(const CupsFixture &) = delete;
    CupsFixture &operator=(const CupsFixture &) = delete;

    bool isRunning() const { return m_pid > 0; }
    QString socketPath() const { return m_socket; }
    qint64 pid() const { return m_pid; }
    QString folder() const { return m_dir.path(); }

    // Adds an enabled queue through lpadmin; false when lpadmin refused it.
    bool addQueue(const QString &name, const QString &uri, Driver driver = Driver::Ppd);
    // Sends the bytes as a raw job to the queue; false when lp refused them.
    bool submitJob(const QString &queue, const QByteArray &data);
    // Stops the scheduler now (the destructor does it otherwise).
    void stop();
    // Starts it again with its queues, now refusing every change to them
    // (lpadmin is told "Forbidden"), as for a user outside the lpadmin group.
    bool restartRefusingChanges();

    static QString scriptPath();

private:
    bool start(const QStringList &environment);
    bool run(const QStringList &arguments, QByteArray *output = nullptr,
        const QStringList &environment = QStringList());

    QTemporaryDir m_dir;
    int m_timeoutMs;
    QString m_socket;
    qint64 m_pid = 0;
};
