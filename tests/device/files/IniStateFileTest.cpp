// The shared INI state files: the form Qt's settings class reads and writes,
// the size cap, and no writing through a planted symlink.
#include "files/IniStateFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// Each entry needs some care in the INI form: a leading @ marks Qt's encoded variants, while
// quotes, backslashes, commas, outer spaces, non-ASCII characters and tabs need quoting or
// escaping. The last one is a null QString, which compares equal to the empty string read back.
const QString values[] = {
    QStringLiteral("usb://NORVEL/Tessiro%20M3?serial=QZ01"),
    QStringLiteral("@not a variant"),
    QStringLiteral(" quoted \"and\\ slashed, "),
    QStringLiteral("caf\u00e9 \u6253\u5370 0xff"),
    QStringLiteral("tab\there"),
    QString(),
};

TEST(IniStateFile, SameValuesAsQtSettingsBothWays)
{
    QTemporaryDir dir;
    for (const QString &value : values) {
        SCOPED_TRACE(value.toStdString());
        const QByteArray ours = (dir.path() + QStringLiteral("/ours")).toLocal8Bit();
        ASSERT_TRUE(IniStateFile(ours.constData()).write({ { QStringLiteral("Device_Uri"), value } }));
        QSettings reader(QString::fromLocal8Bit(ours), QSettings::IniFormat);
        EXPECT_EQ(reader.value(QStringLiteral("Device_Uri")).toString(), value);

        const QString theirs = dir.path() + QStringLiteral("/theirs");
        {
            // QSettings writes its pending changes when it is destroyed, so this scope has to end
            // before IniStateFile opens the file. Keys set without a group land in the [General]
            // section.
            QSettings writer(theirs, QSettings::IniFormat);
            writer.setValue(QStringLiteral("Device_Uri"), value);
            writer.setValue(QStringLiteral("Bus_Number"), 3);
        }
        const IniStateFile file(theirs.toLocal8Bit().constData());
        EXPECT_EQ(file.value(QStringLiteral("Device_Uri")), value);
        EXPECT_EQ(file.intValue(QStringLiteral("Bus_Number")), 3);
    }
}

TEST(IniStateFile, OnlyPlainValuesOfTheGeneralSection)
{
    const IniStateFile::Values parsed
        = IniStateFile::parse("Device_Address=4\n"
                          "[General]\n"
                          "Bus_Number=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x3)\n"
                          "Device_Uri=\"usb://a?b=c\" ; comment\n"
                          "[Other]\n"
                          "Device_Address=9\n");
    // The line before any section header counts as General, and the 9 under [Other] must not
    // replace the 4.
    EXPECT_EQ(parsed.value(QStringLiteral("Device_Address")), QStringLiteral("4"));
    // An encoded variant is not decoded. The check holds whether the key is absent or maps to an
    // empty string.
    EXPECT_EQ(parsed.value(QStringLiteral("Bus_Number")), QString());
    EXPECT_EQ(parsed.value(QStringLiteral("Device_Uri")), QStringLiteral("usb://a?b=c"));

    // A name with zero bytes is no name: it must neither read as the empty
    // name nor as the name before the zero.
    const IniStateFile::Values zeroes = IniStateFile::parse(
        QByteArray("[General]\n\0\0\0ri=\"usb://a\"\nBus\0_Number=4\nDevice_Address=5\n", 57));
    // The length 57 is passed because a plain literal would end at its first zero byte: 10 + 16 +
    // 14 + 17 for the four lines. Comparing the whole map shows that neither damaged line leaves
    // an entry under any name.
    EXPECT_EQ(zeroes,
        (IniStateFile::Values { { QStringLiteral("Device_Address"), QStringLiteral("5") } }));
}

TEST(IniStateFile, OversizeFileNamesNothing)
{
    QTemporaryDir dir;
    const QByteArray path = (dir.path() + QStringLiteral("/big")).toLocal8Bit();
    QFile file(QString::fromLocal8Bit(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\nBus_Number=1\nDevice_Address=5\n");
    // The 40 bytes already written bring the file to maxSize + 40. The filler is one long comment
    // line, so only the size can make the valid keys above it disappear.
    file.write(QByteArray(IniStateFile::maxSize, ';'));
    file.close();
    EXPECT_TRUE(IniStateFile(path.constData()).read().isEmpty());
}

TEST(IniStateFile, SymlinkIsNeitherFollowedNorWrittenThrough)
{
    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/target");
    const QByteArray link = (dir.path() + QStringLiteral("/link")).toLocal8Bit();
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A valid key, so that an empty read through the link shows it was not followed, rather than
    // that there was nothing to find.
    file.write("[General]\nDevice_Uri=secret\n");
    file.close();
    ASSERT_EQ(::symlink(target.toLocal8Bit().constData(), link.constData()), 0);

    const IniStateFile viaLink(link.constData());
    EXPECT_TRUE(viaLink.read().isEmpty());
    EXPECT_FALSE(viaLink.clear());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Opening the target again and comparing all of it catches a clear that reports failure but
    // has already truncated the file.
    EXPECT_EQ(file.readAll(), QByteArray("[General]\nDevice_Uri=secret\n"));
}

TEST(IniStateFile, MissingFileReadsEmptyAndIsNotCreated)
{
    QTemporaryDir dir;
    const QByteArray path = (dir.path() + QStringLiteral("/missing")).toLocal8Bit();
    EXPECT_TRUE(IniStateFile(path.constData()).read().isEmpty());
    EXPECT_FALSE(QFile::exists(QString::fromLocal8Bit(path)));
}

} // namespace
