// The single-instance endpoint on a QLocalServer name.
#include "ipc/LocalInstanceServer.h"

#include <gtest/gtest.h>

#include <QLocalServer>

#include <sys/stat.h>

TEST(LocalInstanceServer, FirstListensSecondFindsIt)
{
    const QString name = QStringLiteral("/tmp/qnzel_instance");
    EXPECT_FALSE(startLocalInstanceServer(name, 1000));
    ASSERT_NE(m_localServer, nullptr);
    EXPECT_TRUE(m_localServer->isListening());
    struct stat info
    {
    };
    ASSERT_EQ(::stat("/tmp/qnzel_instance", &info), 0);
    EXPECT_TRUE(info.st_mode & S_IWOTH) << "every user's instance must find it";

    EXPECT_TRUE(startLocalInstanceServer(name, 1000));
}
