// Client against a stand-in for the status service's QLocalServer: the exact
// request bytes, the answer byte and the failures.
#include "ipc/Client.h"

#include "files/DeviceSettings.h"
#include "ipc/Trans_Socket_Server.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSemaphore>
#include <QThread>

#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Takes one connection, keeps the request and answers with `answer`, or
// hangs up without a word when `answer` is negative.
class StandInService : public QThread
{
public:
    StandInService(const QString &name, int answer, int acceptMs = 2000)
        : StandInService(name, answer < 0 ? QByteArray() : QByteArray(1, char(answer)), acceptMs)
    {
        m_hangUp = answer < 0;
    }
    // Answers with the bytes `answer`.
    StandInService(const QString &name, const QByteArray &answer, int acceptMs = 2000)
        : m_name(name)
        , m_answer(answer)
        , m_acceptMs(acceptMs)
    {
        start();
        m_ready.acquire();
    }
    ~StandInService() override { wait(); }

    QByteArray request;
    bool connected = false;

protected:
    void run() override
    {
        QLocalServer server;
        QLocalServer::removeServer(m_name);
        server.listen(m_name);
        m_ready.release();
        if (!server.waitForNewConnection(m_acceptMs))
            return;
        connected = true;
        QLocalSocket *socket = server.nextPendingConnection();
        while (request.size() < 193 && socket->waitForReadyRead(2000))
            request += socket->readAll();
        if (!m_hangUp) {
            socket->write(m_answer);
            socket->waitForBytesWritten(2000);
        }
        socket->close();
    }

private:
    QString m_name;
    QByteArray m_answer;
    bool m_hangUp = false;
    int m_acceptMs;
    QSemaphore m_ready;
};

const QString testName = QStringLiteral("/tmp/qnzel_test_server");

} // namespace

TEST(Client, RequestBytesAndAnswer)
{
    StandInService service(testName, 1);
    Client client(nullptr, testName, 2000, 2000);
    EXPECT_EQ(client.requestPrinterIp(QStringLiteral("P1"), 1), 1);
    service.wait();

    QByteArray expected(193, '\0');
    expected[0] = 1;
    expected[1] = '1';
    expected[65] = 'P';
    expected[66] = '1';
    EXPECT_EQ(service.request.toHex(), expected.toHex());
}

TEST(Client, FailuresGiveZero)
{
    {
        Client client(nullptr, testName, 2000, 2000);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(client.requestPrinterIp(QStringLiteral("P1"), 0), 0) << "no service";
        EXPECT_LT(timer.elapsed(), 1000);
    }
    {
        StandInService service(testName, -1);
        Client client(nullptr, testName, 2000, 500);
        EXPECT_EQ(client.requestPrinterIp(QStringLiteral("P1"), 0), 0) << "hung up without answer";
    }
    {
        StandInService service(testName, 0);
        Client client(nullptr, testName, 2000, 2000);
        EXPECT_EQ(client.requestPrinterIp(QStringLiteral("P1"), 1), 0) << "answer 0";
    }
}

// Only one byte, 0 or 1, followed by the end of the connection answers the
// question; a root listener that answers anything else is not believed.
TEST(Client, BelievesOnlyAWellFormedAnswer)
{
    struct Case
    {
        const char *what;
        QByteArray answer;
        char believed;
    };
    const Case cases[] = {
        { "changed", QByteArray("\x01", 1), 1 },
        { "not changed", QByteArray("\x00", 1), 0 },
        { "a byte that is neither", QByteArray("\x02", 1), 0 },
        { "more than one byte", QByteArray("\x01\x01", 2), 0 },
        { "the question echoed back",
            QByteArray("\x01"
                       "1",
                2),
            0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        StandInService service(testName, c.answer);
        Client client(nullptr, testName, 2000, 2000);
        EXPECT_EQ(client.requestPrinterIp(QStringLiteral("P1"), 1), c.believed);
    }
}

// The service's own request socket echoes what it does not know, as it
// echoes the address question sent there by mistake: no answer.
TEST(Client, EchoOfTheRequestSocketIsNoAnswer)
{
    Trans_Socket_Server server(0666, 2000);
    ASSERT_GE(server.open(testName.toLatin1().constData()), 0);
    std::thread serving([&server] {
        const int fd = server.acceptClient();
        server.serve(
            fd, [](void *, char *, int, uid_t) { return 0; }, nullptr);
    });
    Client client(nullptr, testName, 2000, 2000);
    EXPECT_EQ(client.requestPrinterIp(QStringLiteral("Office"), 1), 0);
    serving.join();
}

TEST(Client, NameMustFitTheField)
{
    // 127 bytes of UTF-8 fit with their terminating zero; 128 do not, and
    // nothing is sent at all (a cut name would be another printer's).
    const QString fits = QString(63, QChar(0x00fc)) + QLatin1Char('x'); // 126 + 1 bytes
    {
        StandInService service(testName, 1);
        Client client(nullptr, testName, 2000, 2000);
        EXPECT_EQ(client.requestPrinterIp(fits, 0), 1);
        service.wait();
        EXPECT_EQ(service.request.mid(65, 127), fits.toUtf8());
        EXPECT_EQ(service.request.at(192), '\0');
    }
    {
        StandInService service(testName, 1, 300);
        Client client(nullptr, testName, 2000, 2000);
        EXPECT_EQ(client.requestPrinterIp(QString(64, QChar(0x00fc)), 0), 0);
        service.wait();
        EXPECT_FALSE(service.connected);
    }
}

TEST(Client, ReachesTheServiceWhateverTmpdirSays)
{
    // The service listens on /tmp/qnzelserver; a desktop user's TMPDIR must
    // not send the panel elsewhere.
    ::setenv("TMPDIR", "/tmp/elsewhere", 1);
    StandInService service(QStringLiteral("/tmp/qnzelserver"), 1);
    Client client;
    EXPECT_EQ(client.requestPrinterIp(QStringLiteral("Office"), 0), 1);
    ::unsetenv("TMPDIR");
}

// Another user who binds the name while the service is down: it hears no
// printer name and its answer is not believed. Run by the service's own
// user (as the settings name it), the same listener is the service.
TEST(Client, BelievesOnlyAListenerOfRootOrTheServicesUser)
{
    const auto impostorAnswers = [](bool believed) {
        int report[2];
        if (::pipe(report) != 0)
            return false;
        int ready[2];
        if (::pipe(ready) != 0)
            return false;
        const pid_t child = ::fork();
        if (child == 0) {
            // Plain system calls only, as another user's process.
            if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
                ::_exit(2);
            const QByteArray path = testName.toLatin1();
            ::unlink(path.constData());
            const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
            if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
                || ::listen(listener, 4) != 0)
                ::_exit(3);
            (void)!::write(ready[1], "r", 1);
            const int fd = ::accept(listener, nullptr, nullptr);
            timeval limit { 2, 0 };
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            char request[193];
            size_t heard = 0;
            ssize_t got;
            while (heard < sizeof request
                && (got = ::read(fd, request + heard, sizeof request - heard)) > 0)
                heard += size_t(got);
            (void)!::send(fd, "\1", 1, MSG_NOSIGNAL);
            (void)!::write(report[1], &heard, sizeof heard);
            ::unlink(path.constData());
            ::_exit(0);
        }
        ::close(report[1]);
        ::close(ready[1]);
        char byte;
        const bool listening = ::read(ready[0], &byte, 1) == 1;
        Client client(nullptr, testName, 2000, 2000);
        const char answer = listening ? client.requestPrinterIp(QStringLiteral("Office"), 0) : 0;
        size_t heard = 0;
        (void)!::read(report[0], &heard, sizeof heard);
        ::close(report[0]);
        ::close(ready[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(listening);
        EXPECT_EQ(answer, believed ? 1 : 0);
        EXPECT_EQ(heard, believed ? 193u : 0u) << "bytes the listener heard";
        return true;
    };
    ASSERT_TRUE(impostorAnswers(false));
    ASSERT_TRUE(DeviceSettings::setServiceUser("nobody"));
    ASSERT_TRUE(impostorAnswers(true));
    ASSERT_TRUE(DeviceSettings::setServiceUser("root"));
}
