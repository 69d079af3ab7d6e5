// The state files' INI form against Qt's settings class (both ways, both
// codecs), and which files are believed: only regular files of this user or
// root that nobody else can write. Paths are in the test's own /tmp.
#include "store/SettingsFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextCodec>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The tests that write files share this path, so each removes what an earlier one left before it
// makes its own.
const char *const path = "/tmp/state.ini";

struct KeyCase
{
    const char *name;
    QString key;
    QString value;
    // Qt's settings class with the codec "UTF8" writes each half of a
    // surrogate pair on its own and loses the character.
    bool qtWritesUtf8 = true;
};

// In the control characters case the literal is split after \x01 because a hex escape takes in
// each hex digit that follows; unsplit, \x011 would be read as one character.
const KeyCase keyCases[] = {
    { "plain", QStringLiteral("printer/mdl/Office/name"), QStringLiteral("Office") },
    { "blank and punctuation in the group",
        QStringLiteral("printer/info/My Office;=,%#/printer/name"),
        QStringLiteral(" a;b,c=d \"q\" \\ ") },
    { "non-ASCII", QStringLiteral("printer/ipv4/B\u00fcro \u6253\u5370/ip"),
        QStringLiteral("caf\u00e9 \u6253\u5370") },
    { "outside the BMP", QStringLiteral("printer/ipv4/Emoji/ip"),
        QStringLiteral("\U0001F5A8 printer"), false },
    { "leading @", QStringLiteral("printer/status/At/OwnerName"), QStringLiteral("@home") },
    { "control characters", QStringLiteral("printer/status/Ctl/DocuName"),
        QStringLiteral("tab\there\nnew 0xff\x01"
                       "1") },
    { "a group named general", QStringLiteral("General/key"), QStringLiteral("v") },
    { "a key without a group", QStringLiteral("top"), QStringLiteral("1") },
    { "empty value", QStringLiteral("printer/mdl/E/connectTo"), QString() },
};

// Takes away a file, a link or a FIFO, and does nothing when the path is missing. A directory
// needs rmdir instead.
void remove()
{
    ::unlink(path);
}

} // namespace

TEST(SettingsFile, QtSettingsReadsOursAndWeReadTheirs)
{
    for (const IniText::Codec codec : { IniText::Codec::Latin1, IniText::Codec::Utf8 }) {
        for (const KeyCase &c : keyCases) {
            SCOPED_TRACE(c.name);
            remove();
            const SettingsFile file(path, codec);
            // The second key sits beside the tested one to show that an awkward key or value does
            // not spoil its neighbour.
            ASSERT_TRUE(file.write({ { c.key, c.value }, { QStringLiteral("printer/x/n"), "7" } }));
            {
                QSettings reader(QString::fromLatin1(path), QSettings::IniFormat);
                if (codec == IniText::Codec::Utf8)
                    reader.setIniCodec("UTF8");
                EXPECT_EQ(reader.value(c.key).toString(), c.value);
                EXPECT_EQ(reader.value(QStringLiteral("printer/x/n")).toInt(), 7);
            }
            // Qt merges new values into a file it finds, so ours has to go first or its keys would
            // be read back as if Qt had written them.
            remove();
            {
                // QSettings writes its changes at the latest when it is destroyed, so this block
                // has to end before the file's mode is set and the file is read.
                QSettings writer(QString::fromLatin1(path), QSettings::IniFormat);
                if (codec == IniText::Codec::Utf8)
                    writer.setIniCodec("UTF8");
                writer.setValue(c.key, c.value);
                writer.setValue(QStringLiteral("printer/x/flag"), true);
                writer.setValue(QStringLiteral("printer/x/n"), -3);
            }
            ::chmod(path, 0644);
            // Only the reading of Qt's file is skipped; that Qt reads ours was checked above for
            // this case too.
            if (codec == IniText::Codec::Utf8 && !c.qtWritesUtf8)
                continue;
            const SettingsFile::Keys keys = file.read();
            EXPECT_EQ(keys.value(c.key), c.value);
            EXPECT_TRUE(SettingsFile::flag(keys.value(QStringLiteral("printer/x/flag"))));
            EXPECT_EQ(SettingsFile::number(keys.value(QStringLiteral("printer/x/n"))), -3);
        }
    }
}

TEST(SettingsFile, GroupsAreListedSortedAndRemovedWhole)
{
    // Two keys test the edges of the prefix: "printer/mdl" is a plain key with the group's own
    // name, and "printer/mdlx/name" merely starts with the same letters.
    SettingsFile::Keys keys {
        { "printer/mdl/b/name", "b" },
        { "printer/mdl/A B/name", "A B" },
        { "printer/mdl/A/name", "A" },
        { "printer/mdl/A/status", "0" },
        { "printer/mdl", "stray" },
        { "printer/mdlx/name", "other" },
    };
    // Group A has two keys but is listed once, and the stray key adds no empty name. Capitals sort
    // before small letters, so b comes last.
    EXPECT_EQ(SettingsFile::childGroups(keys, QStringLiteral("printer/mdl/")),
        QStringList({ "A", "A B", "b" }));
    // Given without the trailing slash, the group takes the key of the same name with it, yet mdlx
    // stays.
    SettingsFile::removeGroup(keys, QStringLiteral("printer/mdl"));
    EXPECT_EQ(keys, SettingsFile::Keys({ { "printer/mdlx/name", "other" } }));
}

TEST(SettingsFile, ModeIsSetOnTheNewFileWhateverTheUmask)
{
    remove();
    // With umask 0 the mode asked for at creation is kept in full, while 077 would cut 0644 down
    // to 0600. Getting 0644 under both shows that the result does not depend on the umask.
    const mode_t old = ::umask(0);
    ASSERT_TRUE(SettingsFile(path).write({ { "a/b", "c" } }));
    ::umask(077);
    struct stat info
    {
    };
    ASSERT_EQ(::stat(path, &info), 0);
    // The mask 07777 keeps the set-id and sticky bits in the comparison, so a stray one would fail
    // it as well.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    ASSERT_TRUE(SettingsFile(path).write({ { "a/b", "d" } }));
    ASSERT_EQ(::stat(path, &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    ::umask(old);
}

TEST(SettingsFile, OnlyTrustedFilesAreBelievedAndTheOwnerReplacesTheRest)
{
    const QByteArray planted
        = "[printer]\nipv4\\Office\\name=Office\nipv4\\Office\\ip=192.0.2.66\n";
    // The mode is set after the file is written because the umask would narrow one given at
    // creation. Handing the file to another owner needs root, so these cases expect to run as
    // root.
    const auto plant = [&](mode_t mode, uid_t owner) {
        remove();
        QFile file(QString::fromLatin1(path));
        file.open(QIODevice::WriteOnly);
        file.write(planted);
        file.close();
        ::chmod(path, mode);
        ::chown(path, owner, owner);
    };
    struct Case
    {
        const char *name;
        std::function<void()> make;
        bool believed;
        // Whether claim succeeds. This is separate from being believed: a planted file is not read
        // but can be replaced, while a directory is neither read nor replaced.
        bool replaceable;
    };
    const Case cases[] = {
        { "ours, 0644", [&] { plant(0644, 0); }, true, true },
        { "world-writable", [&] { plant(0666, 0); }, false, true },
        { "group-writable", [&] { plant(0664, 0); }, false, true },
        { "another user's", [&] { plant(0644, 65534); }, false, true },
        { "a symlink to ours",
            [&] {
                remove();
                plant(0644, 0);
                ::rename(path, "/tmp/target.ini");
                ::symlink("/tmp/target.ini", path);
            },
            false, true },
        { "a FIFO",
            [&] {
                remove();
                ::mkfifo(path, 0644);
            },
            false, true },
        { "a directory",
            [&] {
                remove();
                ::mkdir(path, 0755);
            },
            false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const SettingsFile file(path);
        EXPECT_EQ(file.read().value(QStringLiteral("printer/ipv4/Office/ip")),
            c.believed ? QStringLiteral("192.0.2.66") : QString());
        EXPECT_EQ(file.isTrusted(), c.believed);
        EXPECT_EQ(file.claim(), c.replaceable);
        if (c.replaceable) {
            EXPECT_TRUE(file.isTrusted());
            // A claim keeps the records of a believed file and puts an empty file in place of one
            // that was not believed.
            EXPECT_EQ(file.read().isEmpty(), !c.believed);
        }
        ::rmdir(path);
        // The rmdir above clears the directory case and this the others; each call fails without
        // effect on the other kind.
        remove();
    }
    // The symlink's target was never written.
    QFile target(QStringLiteral("/tmp/target.ini"));
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), planted);

    // A missing file needs nothing.
    EXPECT_TRUE(SettingsFile(path).claim());
    EXPECT_FALSE(QFile::exists(QString::fromLatin1(path)));
}

TEST(SettingsFile, FileOfOursThatCannotBeReadWholeIsNeitherBelievedNorReplaced)
{
    // Past the cap (sparse, so the test stays quick): the records beyond
    // what could be read must not be dropped by a rewrite.
    remove();
    QFile file(QString::fromLatin1(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[a]\nb=c\n");
    // One byte past the cap is the smallest size that is refused. The records at the front are
    // well formed, so size alone decides.
    ASSERT_TRUE(file.resize(qint64(SettingsFile::maxSize) + 1));
    file.close();
    ::chmod(path, 0644);
    const SettingsFile settings(path);
    EXPECT_TRUE(settings.read().isEmpty());
    // The stale entry shows that a failed read empties the caller's keys, so old content cannot
    // pass for the file's.
    SettingsFile::Keys keys { { "stale", "1" } };
    EXPECT_FALSE(settings.readForUpdate(&keys));
    EXPECT_TRUE(keys.isEmpty());
    // Trust goes by owner, mode and kind, not by whether the content can be read. The claim
    // therefore finds nothing to replace and leaves the file alone.
    EXPECT_TRUE(settings.isTrusted());
    EXPECT_TRUE(settings.claim());
    EXPECT_EQ(QFileInfo(file).size(), qint64(SettingsFile::maxSize) + 1) << "kept as it was";

    // Missing and planted files are the ones a write may start afresh.
    remove();
    EXPECT_TRUE(settings.readForUpdate(&keys));
    ::symlink("/tmp/elsewhere.ini", path);
    EXPECT_TRUE(settings.readForUpdate(&keys));
    EXPECT_TRUE(keys.isEmpty());
    remove();
}

TEST(SettingsFile, CapLeavesRoomForAThousandQueuesWithTheLongestNames)
{
    // A queue's 27 keys in the status file, with a 127-character name of
    // characters beyond Latin-1 (the longest CUPS takes), all escaped.
    const QString name(127, QChar(0x6253));
    SettingsFile::Keys keys;
    for (int key = 0; key < 27; ++key)
        keys.insert(QStringLiteral("printer/info/") + name + QStringLiteral("/printer/key")
                + QString::number(key),
            name);
    // Latin-1 cannot hold this character, so each one is escaped. At six characters an escape, as
    // in Qt's format, a name takes 127 * 6 = 762 bytes; once in the key and once in the value,
    // over 27 keys, that is 41148 bytes a queue before the rest of each line.
    const int perQueue = SettingsFile::format(keys, IniText::Codec::Latin1).size();
    EXPECT_GT(qint64(SettingsFile::maxSize), 1000 * qint64(perQueue)) << perQueue;
}
