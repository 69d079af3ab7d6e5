// The single-instance endpoint on a QLocalServer name.
#include "ipc/LocalInstanceServer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLocalServer>

#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

TEST(LocalInstanceServer, FirstListensSecondFindsIt)
{
    const QString name = QStringLiteral("/tmp/qnzel_instance");
    EXPECT_EQ(checkLocalInstance(name, 1000), LocalInstance::Started);
    ASSERT_NE(m_localServer, nullptr);
    EXPECT_TRUE(m_localServer->isListening());
    struct stat info
    {
    };
    ASSERT_EQ(::stat("/tmp/qnzel_instance", &info), 0);
    EXPECT_TRUE(info.st_mode & S_IWOTH) << "every user's instance must find it";

    EXPECT_EQ(checkLocalInstance(name, 1000), LocalInstance::Running);
    EXPECT_TRUE(startLocalInstanceServer(name, 1000));
    m_localServer->close();
}

// Another user got to the name first, with a listener that never accepts
// (its queue is full, so a connection would wait for the whole connect
// time). The check says so at once, and leaves the other user's socket alone.
TEST(LocalInstanceServer, NameTakenByAnotherUserFailsFast)
{
    const char *path = "/tmp/qnzel_instance_planted";
    const int planted = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path);
    ASSERT_EQ(::bind(planted, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(planted, 0), 0);
    const int filler = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::lchown(path, 65534, 65534), 0);

    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(checkLocalInstance(QString::fromLatin1(path), 5000), LocalInstance::TakenByOtherUser);
    EXPECT_TRUE(startLocalInstanceServer(QString::fromLatin1(path), 5000))
        << "this process must not believe it listens";
    EXPECT_LT(timer.elapsed(), 2000);
    struct stat info
    {
    };
    ASSERT_EQ(::lstat(path, &info), 0);
    EXPECT_EQ(info.st_uid, 65534u) << "the other user's socket stays";
    ::close(filler);
    ::close(planted);
}
