// The system settings file, /etc/xdg/qnzel/device.ini: installed with its
// own modes whatever the installer's umask, and believed only when no one
// but root can write it or its folder (it names the service's user, whose
// files the panel then believes).
#include "files/DeviceSettings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t modeOf(const std::string &path)
{
    struct stat info
    {
    };
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

} // namespace

// A packager's `cmake --install` under umask 000 into a DESTDIR: the folder
// 0755 and the file 0644, as they are under any other umask.
TEST(DeviceSettings, InstallGivesFolderAndFileTheirModes)
{
    const std::string root = "/tmp/destdir";
    QProcess install;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESTDIR"), QString::fromStdString(root));
    install.setProcessEnvironment(environment);
    install.setProcessChannelMode(QProcess::MergedChannels);
    const mode_t old = ::umask(0);
    install.start(QStringLiteral(QNZEL_CMAKE),
        { QStringLiteral("--install"), QStringLiteral(QNZEL_BUILD_DIR),
            QStringLiteral("--component"), QStringLiteral("settings") });
    const bool ran = install.waitForFinished(60000);
    ::umask(old);
    ASSERT_TRUE(ran);
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().constData();

    const std::string file = root + "/etc/xdg/qnzel/device.ini";
    EXPECT_EQ(modeOf(root + "/etc/xdg/qnzel"), 0755u);
    EXPECT_EQ(modeOf(root + "/etc/xdg"), 0755u);
    EXPECT_EQ(modeOf(file), 0644u);
    EXPECT_TRUE(DeviceSettings::isTrustedSystemFile(file.c_str()));
}

TEST(DeviceSettings, BelievedOnlyWhenNoOneButRootCanWriteFileOrFolder)
{
    struct Case
    {
        const char *what;
        mode_t folderMode;
        uid_t folderOwner;
        mode_t fileMode;
        uid_t fileOwner;
        bool believed;
    };
    const Case cases[] = {
        { "as installed", 0755, 0, 0644, 0, true },
        { "read by root alone", 0700, 0, 0600, 0, true },
        { "group may write the file", 0755, 0, 0664, 0, false },
        { "anyone may write the file", 0755, 0, 0666, 0, false },
        { "anyone may write the folder", 0777, 0, 0644, 0, false },
        { "group may write the folder", 0775, 0, 0644, 0, false },
        { "sticky folder anyone may write", 01777, 0, 0644, 0, false },
        { "another user's file", 0755, 0, 0644, 65534, false },
        { "another user's folder", 0755, 65534, 0644, 0, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = "/tmp/settings";
        const std::string file = folder + "/device.ini";
        ::unlink(file.c_str());
        ::rmdir(folder.c_str());
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::close(::creat(file.c_str(), 0600)), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
        ASSERT_EQ(::chown(file.c_str(), c.fileOwner, c.fileOwner), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
        ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, c.folderOwner), 0);
        EXPECT_EQ(DeviceSettings::isTrustedSystemFile(file.c_str()), c.believed);
    }
    // A link is not the file.
    const std::string link = "/tmp/settings/link.ini";
    ASSERT_EQ(::chown("/tmp/settings", 0, 0), 0);
    ASSERT_EQ(::chmod("/tmp/settings", 0755), 0);
    ASSERT_EQ(::chmod("/tmp/settings/device.ini", 0644), 0);
    ASSERT_EQ(::chown("/tmp/settings/device.ini", 0, 0), 0);
    ASSERT_EQ(::symlink("device.ini", link.c_str()), 0);
    EXPECT_FALSE(DeviceSettings::isTrustedSystemFile(link.c_str()));
    EXPECT_TRUE(DeviceSettings::isTrustedSystemFile("/tmp/settings/device.ini"));
}

// One reader for every key: what the installed file shows is each key's
// default, and one file that sets all three sets all three.
TEST(DeviceSettings, EveryKeyFromOneFileWithItsDefault)
{
    struct Key
    {
        const char *iniKey;
        std::string (*value)();
        const char *defaultValue;
        const char *fromFile;
    };
    const Key keys[] = {
        { "service/user", &DeviceSettings::serviceUser, "root", "printsvc" },
        { "snmp/community", &DeviceSettings::snmpCommunity, "tamrex", "site-community" },
        { "address/hashKey", &DeviceSettings::addressHashKey, "qnz", "site-key" },
    };
    QFile installed(qEnvironmentVariable("QNZEL_SOURCE_DIR") + "/service/device.ini");
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    const QString shipped = QString::fromUtf8(installed.readAll());
    QString everyKey;
    for (const Key &key : keys) {
        SCOPED_TRACE(key.iniKey);
        EXPECT_EQ(key.value(), key.defaultValue);
        // Shown in the installed file at its default (set or commented out).
        const QString name = QString::fromLatin1(key.iniKey).section('/', 1);
        const QString group = QString::fromLatin1(key.iniKey).section('/', 0, 0);
        EXPECT_TRUE(shipped.contains(QStringLiteral("[%1]").arg(group)));
        EXPECT_TRUE(shipped.contains(QStringLiteral("%1=%2").arg(name, key.defaultValue)));
        everyKey += QStringLiteral("[%1]\n%2=%3\n").arg(group, name, key.fromFile);
    }
    const QString path = QStringLiteral("/tmp/every-key.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(everyKey.toUtf8());
    file.close();
    ASSERT_TRUE(DeviceSettings::load(path));
    for (const Key &key : keys)
        EXPECT_EQ(key.value(), key.fromFile) << key.iniKey;
    // Empty values are no setting: each key keeps what it had.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[service]\nuser=\n[snmp]\ncommunity=\n[address]\nhashKey=\n");
    file.close();
    ASSERT_TRUE(DeviceSettings::load(path));
    for (const Key &key : keys)
        EXPECT_EQ(key.value(), key.fromFile) << key.iniKey;
    ASSERT_TRUE(DeviceSettings::setServiceUser("root"));
    ASSERT_TRUE(DeviceSettings::setSnmpCommunity("tamrex"));
    ASSERT_TRUE(DeviceSettings::setAddressHashKey("qnz"));
}
