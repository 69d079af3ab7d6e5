// The files the panel makes in the user's folder: a copy into a folder that
// fills up is told with the system's reason, and what a save killed half way
// left there is removed by the next save, the panel's own files only.
#include "UIStruct.h"
#include "scan/FileReplacement.h"
#include "scan/PdfWriter.h"
#include "scan/ScanedImageSaver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
        QString folder = dir.path() + "/small";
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

// A save killed before its end leaves its hidden temporary file beside the
// target; the next save of the same kind into that folder removes it. What
// might be someone else's, or still written, stays.
TEST_F(UserFolder, TheNextSaveRemovesWhatAKilledSaveLeft)
{
    const QString folder = dir.path() + "/scans";
    const QString elsewhere = dir.path() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(elsewhere));
    const QString scanFolder = dir.path() + "/private";
    ASSERT_TRUE(QDir().mkpath(scanFolder));
    write(scanFolder + "/20261218031500123.jpg", "page");
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    const QString image = scanFolder + "/picture.png";
    ASSERT_TRUE(picture.save(image));

    // A save of out.pdf killed before its end: its process gone, its
    // temporary file left.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileReplacement killed(folder + "/out.pdf", FileReplacement::Access::User);
        ::_exit(killed.isValid() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(filesIn(folder).size(), 1);

    // Left by killed saves: a PDF and two page copies.
    const QStringList leftovers = {
        ".out.qnzel-save-Ab12Cd.pdf",
        ".out.qnzel-save-zZ09xy.pdf",
        ".ResStr_Norvel_scan_20261217101010101.qnzel-save-Xy9Zk1.jpg",
        ".ResStr_Norvel_scan_20261217101010999.qnzel-save-q0Q0q0.jpg",
    };
    for (const QString &name : leftovers)
        write(folder + "/" + name, "half");
    // Not the panel's, or not left: kept.
    const QStringList kept = {
        ".out.backup.pdf", // the person's own, hidden beside the PDF
        ".out.draft1.pdf",
        ".out.Ab12Cd.pdf", // six letters or digits, but no mark of ours
        ".ResStr_Norvel_scan_20261217101010101.backup.jpg",
        ".ResStr_Norvel_scan_20261217101010101.Xy9Zk1.jpg",
        ".out.qnzel-save-Ab12C.pdf", // one letter short of a temporary name
        ".out.qnzel-save-Ab12Cd.pdf.part",
        ".out.qnzel-save-Ab-2Cd.pdf",
        ".out.qnzel-lock-Ab12Cd.pdf", // not what a save makes
        "out.qnzel-save-Ab12Cd.pdf", // not hidden
        ".other.qnzel-save-Ab12Cd.pdf", // another PDF's
        ".out.qnzel-save-Ab12Cd.jpg",
        ".ResStr_Norvel_scan_2026121710101010.qnzel-save-Xy9Zk1.jpg", // a digit short
        ".holiday.qnzel-save-Xy9Zk1.jpg",
        ".out.qnzel-save-Owner1.pdf", // another user's
        ".out.qnzel-save-Links2.pdf", // two names of one file
        ".out.qnzel-save-Folder.pdf", // a folder
        ".out.qnzel-save-Linked.pdf", // a link to a file elsewhere
        ".ResStr_Norvel_scan_20261217101010101.qnzel-save-Linked.jpg",
    };
    for (const QString &name : kept)
        if (!name.contains("Folder") && !name.contains("Linked"))
            write(folder + "/" + name, "keep");
    const QByteArray othersFile = QFile::encodeName(folder + "/.out.qnzel-save-Owner1.pdf");
    ASSERT_EQ(::chown(othersFile.constData(), 65534, 65534), 0);
    ASSERT_EQ(::link(QFile::encodeName(folder + "/.out.qnzel-save-Links2.pdf").constData(),
                  QFile::encodeName(elsewhere + "/second-name").constData()),
        0);
    ASSERT_TRUE(QDir().mkpath(folder + "/.out.qnzel-save-Folder.pdf"));
    write(elsewhere + "/target", "keep");
    ASSERT_TRUE(QFile::link(elsewhere + "/target", folder + "/.out.qnzel-save-Linked.pdf"));
    ASSERT_TRUE(QFile::link(elsewhere + "/target",
        folder + "/.ResStr_Norvel_scan_20261217101010101.qnzel-save-Linked.jpg"));

    // A save of the same name that still runs, in this panel or another.
    FileReplacement running(folder + "/out.pdf", FileReplacement::Access::User);
    ASSERT_TRUE(running.isValid());
    const QString inProgress = QFileInfo(running.temporaryPath()).fileName();

    PdfWriter writer;
    ASSERT_EQ(writer.savePdfFile(folder + "/out.pdf", { image }), 0)
        << writer.errorString().toStdString();
    UIStruct_ScanPara para {};
    const QByteArray pageName = QFile::encodeName(scanFolder + "/20261218031500123.jpg");
    ASSERT_LT(size_t(pageName.size()), sizeof para.filename);
    std::memcpy(para.filename, pageName.constData(), size_t(pageName.size()));
    ASSERT_TRUE(ScanedImageSaver::save(&para, folder, 300));
    ASSERT_STREQ(para.copy_error, "");

    QStringList expected = kept;
    expected << inProgress << "out.pdf"
             << "ResStr_Norvel_scan_20261218031500123.jpg";
    expected.sort();
    EXPECT_EQ(filesIn(folder).join('\n').toStdString(), expected.join('\n').toStdString());
    QFile target(elsewhere + "/target");
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), QByteArray("keep"));
    EXPECT_TRUE(QFile::exists(elsewhere + "/second-name"));
}
