// The shared vocabulary as the meta-object system and QML see it, and the
// records as they travel in a QVariant.
#include "UIStruct.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QVariant>

#include <gtest/gtest.h>

#include <cstring>

namespace {

QMetaEnum enumNamed(const char *name)
{
    const QMetaObject &meta = UIStruct::staticMetaObject;
    return meta.enumerator(meta.indexOfEnumerator(name));
}

} // namespace

TEST(UIStructEnums, NamesValuesAndCounts)
{
    struct Case
    {
        const char *enumName;
        int count;
        const char *key;
        int value;
    } cases[] = {
        { "CmdType", 50, "CMD_GetDefaultPrinter", 0 },
        { "CmdType", 50, "CMD_Scan", 3 },
        { "CmdType", 50, "CMD_SetNet", 35 },
        { "CmdType", 50, "CMD_GetAdvancedSettings1", 49 },
        { "CMDState", 6, "CMDState_searchedOneDevice", 5 },
        { "SIMPLE_STATUS", 11, "Status_Warning", 10 },
        { "EnumStatus", 74, "OPCEnd", 204 },
        { "EnumStatus", 74, "PowerOff", 242 },
        { "EnumStatus", 74, "Not_Support_CMD", 261 },
        { "EnumStatus", 74, "Usb_Locked", 256 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        const QMetaEnum e = enumNamed(c.enumName);
        ASSERT_TRUE(e.isValid());
        EXPECT_EQ(e.keyCount(), c.count);
        EXPECT_EQ(e.keyToValue(c.key), c.value);
    }
}

TEST(UIStructEnums, SharedValuesLookUpToTheFirstName)
{
    const QMetaEnum e = enumNamed("EnumStatus");
    struct Case
    {
        int value;
        const char *first;
        const char *second;
    } cases[] = {
        { 233, "SCAN_DRV_CALIB_FAIL", "ScanDriverCalibrationFail" },
        { 106, "ScanScanning", "Usb_Scanning" },
        { 1, "Printing", "Usb_Printing" },
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(e.valueToKey(c.value), c.first);
        EXPECT_EQ(e.keyToValue(c.first), c.value);
        EXPECT_EQ(e.keyToValue(c.second), c.value);
    }
    // Declaration order is kept: OPCEnd comes before ManualFeedRequired.
    EXPECT_STREQ(e.key(20), "OPCEnd");
    EXPECT_STREQ(e.key(21), "ManualFeedRequired");
}

TEST(UIStructEnums, QmlReadsThemByName)
{
    int argc = 1;
    char name[] = "test";
    char *argv[] = { name };
    QCoreApplication app(argc, argv);
    // The bridge publishes UIStruct's enumerations this way.
    qmlRegisterUncreatableMetaObject(UIStruct::staticMetaObject, "com.pelvane.VXInterface", 1, 0,
        "VXInterface", QStringLiteral("enumerations only"));
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQml 2.0\nimport com.pelvane.VXInterface 1.0\n"
                      "QtObject { property var values: [VXInterface.CMD_Scan, VXInterface.Offline,"
                      " VXInterface.Usb_Scanning, VXInterface.Status_Error, "
                      "VXInterface.CMDState_scanPageProgress] }",
        QUrl());
    QObject *object = component.create();
    ASSERT_NE(object, nullptr) << component.errorString().toStdString();
    const QVariantList values = object->property("values").toList();
    EXPECT_EQ(values, (QVariantList { 3, 241, 106, 8, 1 }));
    delete object;
}

// A scan page's progress is copied as a whole, with its fixed arrays, even
// a name that fills its array without a terminator.
TEST(UIStructRecords, ScanProgressTravelsWhole)
{
    UIStruct::registerTypes();
    UIStruct_ScanPara para;
    for (size_t i = 0; i < sizeof para.filename; ++i)
        para.filename[i] = char(i + 1); // no terminator at all
    memcpy(para.filename2, "/tmp/tmpscan_x/20261216.jpg\0tail", 32);
    const UIStruct_ScanPara back = QVariant::fromValue(para).value<UIStruct_ScanPara>();
    EXPECT_EQ(memcmp(back.filename, para.filename, sizeof para.filename), 0);
    EXPECT_EQ(memcmp(back.filename2, para.filename2, sizeof para.filename2), 0);
}

// The screens' bridge walks the printer list as a sequence. That every
// record the dispatcher takes or answers is registered under its own name is
// checked with the command table (CommandTableTest).
TEST(UIStructRecords, PrinterListIteratesAsASequence)
{
    UIStruct::registerTypes();
    UIStruct_device one;
    one.name = QStringLiteral("office");
    const QVariant list = QVariant::fromValue(QList<UIStruct_device> { one, one });
    ASSERT_TRUE(list.canConvert<QVariantList>());
    const QSequentialIterable items = list.value<QSequentialIterable>();
    EXPECT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(1).value<UIStruct_device>().name, QStringLiteral("office"));
    EXPECT_EQ(QMetaType::type("QList<UIStruct_device>"), qMetaTypeId<QList<UIStruct_device>>());
}
