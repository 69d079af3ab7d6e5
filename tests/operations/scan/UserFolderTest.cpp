// The files the panel makes in the user's folder: a copy into a folder that
// fills up is told with the system's reason.
#include "scan/FileReplacement.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray noise(int size)
{
    QByteArray bytes(size, '\0');
    uint32_t state = 7;
    for (char &byte : bytes)
        byte = char((state = state * 1664525u + 1013904223u) >> 24);
    return bytes;
}

QStringList filesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

class UserFolder : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override
    {
        if (!mounted.isEmpty())
            ::umount(QFile::encodeName(mounted).constData());
    }

    // A file system of its own of `kilobytes` (the test runs in a mount
    // namespace of its own).
    QString smallFileSystem(int kilobytes)
    {
        const QString folder = dir.path() + "/small";
        QDir().mkpath(folder);
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        if (::mount("qnzel-small", QFile::encodeName(folder).constData(), "tmpfs", 0,
                options.constData())
            != 0)
            return QString();
        mounted = folder;
        return folder;
    }

    QTemporaryDir dir;
    QString mounted;
};

} // namespace

// However the disk fills, on the first write or part way through one, in
// the kernel's copy or through the panel's buffer, the user is told why.
TEST_F(UserFolder, ACopyIntoAFullFolderSaysTheDiskIsFull)
{
    struct Case
    {
        const char *name;
        int filler; // bytes already in the 64 kB file system
        int page; // bytes of the page
        bool pageInside; // the page on the same file system (the kernel's copy)
    };
    const Case cases[] = {
        { "room for the first block only", 0, 100000, false },
        { "full part way through the first block", 8192, 100000, false },
        { "full part way through a later block", 0, 150000, false },
        { "the kernel's copy fills it", 0, 40000, true },
        { "the kernel's copy fills it part way", 4096, 36000, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString small = smallFileSystem(64);
        ASSERT_FALSE(small.isEmpty());
        if (c.filler)
            write(small + "/filler", QByteArray(c.filler, 'x'));
        const QString page = (c.pageInside ? small : dir.path()) + "/page.jpg";
        write(page, noise(c.page));
        const QString copy = small + "/copy.jpg";
        QString reason;
        EXPECT_FALSE(FileReplacement::copy(page, copy, &reason));
        EXPECT_EQ(reason.toStdString(), std::strerror(ENOSPC));
        // Nothing half made is left.
        EXPECT_FALSE(QFile::exists(copy));
        QStringList left = filesIn(small);
        left.removeAll("filler");
        left.removeAll("page.jpg");
        EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
        ASSERT_EQ(::umount(QFile::encodeName(small).constData()), 0);
        mounted.clear();
    }
    // With room, the copy is the page.
    const QString page = dir.path() + "/page.jpg";
    write(page, noise(300000));
    QString reason;
    ASSERT_TRUE(FileReplacement::copy(page, dir.path() + "/copy.jpg", &reason))
        << reason.toStdString();
    QFile copy(dir.path() + "/copy.jpg");
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), noise(300000));
}
