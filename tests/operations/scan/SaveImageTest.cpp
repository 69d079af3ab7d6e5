// CMD_SaveImage: the edited page and its preview are written, the user's copy
// refreshed, and no file of the user's is lost or deleted on the way.
#include "Worker.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A file that can't be opened gives a marker text instead of empty bytes, so a comparison can tell
// a missing file from an empty one.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Replaces whatever the file held. The bytes reach the disk when the QFile goes out of scope, so
// the file can be read as soon as this returns. A failed ASSERT leaves this helper but not the
// test that called it.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class SaveImage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scanDir.isValid() && userDir.isValid());
        scan = scanDir.path();
        user = userDir.path();
        write(scan + "/page.jpg", "page");
        write(scan + "/prvw_page.jpg", "preview");
        write(user + "/page.jpg", "user's copy");
        image.filename = scan + "/page.jpg";
        // The previews have no field of their own. The worker finds them by putting "prvw_" before
        // the file name, both for the input and for the target.
        image.target_filename = scan + "/page_edit.jpg";
        image.save_filename = user + "/page.jpg";
        image.brightness = 10;
    }

    // The callbacks capture the fixture, so the worker must not outlive it. Tests hold it in a
    // local variable, which goes first. Without an edit the option stays unset, which the last
    // test relies on.
    std::unique_ptr<Worker> makeWorker(bool withEdit = true)
    {
        Worker::Options options;
        options.startPoll = false;
        options.temporaryScanFolder = scan;
        if (withEdit) {
            options.imageEdit
                = [this](const QString &from, const QString &to, int brightness, int, int) {
                      // Noted before the failure check, so failed attempts are in the list too.
                      edits << QFileInfo(from).fileName();
                      // Matched against the end of the path. "/page.jpg" needs its slash: plain
                      // "page.jpg" would also match "prvw_page.jpg" and fail the preview instead
                      // of the page.
                      if (!failOn.isEmpty() && from.endsWith(failOn)) {
                          write(to, "half"); // a writer that fails half way
                          return 7;
                      }
                      // Brightness 10 on the page gives "edited 10 page". If an edit were fed its
                      // own output, the word "edited" would appear twice.
                      write(to, "edited " + QByteArray::number(brightness) + " " + contents(from));
                      return 0;
                  };
        }
        auto worker = std::make_unique<Worker>(std::move(options));
        // A direct connection runs the lambda inside the emit, without an event loop, so the tests
        // can read the results right after cmdFromUi().
        QObject::connect(
            worker.get(), &Worker::cmdResult, worker.get(),
            [this](int cmd, int result, QVariant data) {
                EXPECT_EQ(cmd, 33);
                results.push_back({ result, data.toString() });
            },
            Qt::DirectConnection);
        return worker;
    }

    QStringList files(const QString &dir) const
    {
        // Hidden files are included so that temporary files with a leading dot show up, and
        // sorting by name makes the list comparable as a whole.
        return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir scanDir, userDir;
    QString scan, user, failOn;
    QStringList edits;
    UIStruct_image image;
    std::vector<std::pair<int, QString>> results;
};

} // namespace

TEST_F(SaveImage, WritesPageAndPreviewAndRefreshesTheUsersCopy)
{
    auto worker = makeWorker();
    worker->cmdFromUi(UIStruct::CMD_SaveImage, QString(), QVariant::fromValue(image));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], std::make_pair(0, QString()));
    // The preview is edited before the page, and each exactly once. The user's copy needs no third
    // edit.
    EXPECT_EQ(edits, (QStringList { "prvw_page.jpg", "page.jpg" }));
    EXPECT_EQ(contents(scan + "/prvw_page_edit.jpg"), QByteArray("edited 10 preview"));
    EXPECT_EQ(contents(scan + "/page_edit.jpg"), QByteArray("edited 10 page"));
    EXPECT_EQ(contents(user + "/page.jpg"), QByteArray("edited 10 page"));
    EXPECT_EQ(files(scan),
        (QStringList { "page.jpg", "page_edit.jpg", "prvw_page.jpg", "prvw_page_edit.jpg" }));
    EXPECT_EQ(files(user), QStringList { "page.jpg" });
}

TEST_F(SaveImage, FailedEditKeepsEveryFileAsItWas)
{
    // First the preview fails, before the page is tried; then the page fails, with the preview
    // already edited. Neither may touch the earlier edit or the user's copy.
    for (const char *failing : { "prvw_page.jpg", "/page.jpg" }) {
        SCOPED_TRACE(failing);
        // The fixture lives through both rounds, so the first round's result has to go for the
        // count below to be 1.
        results.clear();
        failOn = QString::fromLatin1(failing);
        auto worker = makeWorker();
        write(scan + "/page_edit.jpg", "earlier edit");
        worker->cmdFromUi(UIStruct::CMD_SaveImage, QString(), QVariant::fromValue(image));
        ASSERT_EQ(results.size(), 1u);
        // The edit's own code, 7, is passed on unchanged.
        EXPECT_EQ(results[0], std::make_pair(7, QStringLiteral("image save failed")));
        EXPECT_EQ(contents(scan + "/page_edit.jpg"), QByteArray("earlier edit"));
        EXPECT_EQ(contents(user + "/page.jpg"), QByteArray("user's copy"));
        // Nothing half written is left behind.
        for (const QString &name : files(scan) + files(user))
            EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << name.toStdString();
    }
}

TEST_F(SaveImage, EarlierEditGoesOnlyOnceTheNewOneIsSaved)
{
    const QString earlier = scan + "/earlier_edit.jpg";
    const QString earlierPreview = scan + "/prvw_earlier_edit.jpg";
    image.old_target_filename = earlier;
    const QString userCopy = image.save_filename;
    // One way for a save to end, and whether the edit it replaces must survive. The failures are
    // ordered by how far the save gets; in the third both edits succeed and just the copy to the
    // user fails.
    struct Case
    {
        const char *name;
        const char *failOn;
        bool userCopyFails;
        bool earlierKept;
    };
    for (const Case &c : { Case { "preview edit fails", "prvw_page.jpg", false, true },
             Case { "page edit fails", "/page.jpg", false, true },
             Case { "user's copy fails", "", true, true }, Case { "saved", "", false, false } }) {
        SCOPED_TRACE(c.name);
        // Written anew each round, so no case depends on what the one before it left.
        write(earlier, "earlier edit");
        write(earlierPreview, "earlier preview");
        failOn = QString::fromLatin1(c.failOn);
        // The folder "gone" doesn't exist, so the copy can't be created there.
        image.save_filename = c.userCopyFails ? user + "/gone/page.jpg" : userCopy;
        auto worker = makeWorker();
        worker->cmdFromUi(UIStruct::CMD_SaveImage, QString(), QVariant::fromValue(image));
        ASSERT_FALSE(results.empty());
        // Results pile up over the rounds, so the last one is this round's. Success and removal of
        // the earlier edit must go together: code 0 exactly when the earlier files are gone.
        EXPECT_EQ(results.back().first == 0, !c.earlierKept);
        EXPECT_EQ(QFile::exists(earlier), c.earlierKept);
        EXPECT_EQ(QFile::exists(earlierPreview), c.earlierKept);
    }
}

TEST_F(SaveImage, EditSavedAgainUnderItsOwnNameStays)
{
    // Here the edit to be replaced and the new one are the same file. Removing the old one after
    // the save would delete what was just written. The second save is the one that finds an
    // earlier edit already in place.
    image.old_target_filename = image.target_filename;
    auto worker = makeWorker();
    worker->cmdFromUi(UIStruct::CMD_SaveImage, QString(), QVariant::fromValue(image));
    worker->cmdFromUi(UIStruct::CMD_SaveImage, QString(), QVariant::fromValue(image));
    EXPECT_EQ(contents(scan + "/page_edit.jpg"), QByteArray("edited 10 page"));
    EXPECT_EQ(contents(scan + "/prvw_page_edit.jpg"), QByteArray("edited 10 preview"));
}

TEST_F(SaveImage, DeletesTheOldEditOnlyInsideTheScanFolder)
{
    auto worker = makeWorker();
    write(scan + "/old_edit.jpg", "old");
    write(scan + "/prvw_old_edit.jpg", "old preview");
    // Just the page is named; its preview has to be removed along with it.
    image.old_target_filename = scan + "/old_edit.jpg";
    worker->cmdFromUi(UIStruct::CMD_SaveImage, QString(), QVariant::fromValue(image));
    EXPECT_FALSE(QFile::exists(scan + "/old_edit.jpg"));
    EXPECT_FALSE(QFile::exists(scan + "/prvw_old_edit.jpg"));

    // The user's own files, also when reached through "..", stay.
    write(user + "/keep.jpg", "mine");
    write(user + "/prvw_keep.jpg", "mine too");
    // The second path begins with the scan folder's path but leads to the user's folder, as both
    // temporary folders share a parent. Comparing the start of the text would take it for a file
    // inside; the path has to be resolved first.
    for (const QString &outside :
        { user + "/keep.jpg", scan + "/../" + QFileInfo(user).fileName() + "/keep.jpg" }) {
        image.old_target_filename = outside;
        worker->cmdFromUi(UIStruct::CMD_SaveImage, QString(), QVariant::fromValue(image));
        EXPECT_EQ(contents(user + "/keep.jpg"), QByteArray("mine"));
        EXPECT_EQ(contents(user + "/prvw_keep.jpg"), QByteArray("mine too"));
    }
}

TEST_F(SaveImage, WithoutEditOrRecordTheSaveFails)
{
    auto worker = makeWorker(false);
    worker->cmdFromUi(UIStruct::CMD_SaveImage, QString(), QVariant::fromValue(image));
    // The right command with a record of another type. It gets a code of its own, 261, apart from
    // the -1 for a worker that has no edit set.
    worker->cmdFromUi(UIStruct::CMD_SaveImage, QString(), QVariant::fromValue(UIStruct_pdf()));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0], std::make_pair(-1, QStringLiteral("image save failed")));
    EXPECT_EQ(results[1], std::make_pair(261, QStringLiteral("image save failed")));
    // Both refusals come before the user's file is touched.
    EXPECT_EQ(contents(user + "/page.jpg"), QByteArray("user's copy"));
}
