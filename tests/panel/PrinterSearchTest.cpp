// The screens' printer search and choice through the bridge, the relay's
// synchronous wait and the dispatcher, against a private cupsd.
#include "PanelTestSupport.h"
#include "UInterface.h"
#include "VXQmlInterface.h"
#include "support/CupsFixture.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The screens' data object as far as the bridge writes it, with a reader of
// expressions on it.
struct ScreenData
{
    ScreenData()
        : component(&engine)
    {
        component.setData("import QtQml 2.0\n"
                          "QtObject { property var currentDevice; property var deviceStatus;"
                          " property var model_deviceList }",
            QUrl());
        object.reset(component.create());
    }
    QVariant on(const QString &expression)
    {
        return QQmlExpression(engine.rootContext(), object.get(), expression).evaluate();
    }

    QQmlEngine engine;
    QQmlComponent component;
    std::unique_ptr<QObject> object;
};

} // namespace

TEST(PrinterSearch, SynchronousSearchReturnsAfterTheScreensHaveTheList)
{
    CupsFixture cups; // before anything in this process asks libcups
    ASSERT_TRUE(cups.isRunning());
    ASSERT_TRUE(cups.addQueue(QStringLiteral("office"), QStringLiteral("socket://127.0.0.5:9100")));

    ScreenData uidata;
    ASSERT_NE(uidata.object, nullptr);
    const auto onData
        = [&](const char *expression) { return uidata.on(QString::fromLatin1(expression)); };

    Worker::Options options;
    options.startPoll = false;
    VXQmlInterface bridge(std::move(options));
    bridge.setScanDataHandle(QVariant::fromValue(uidata.object.get()));
    QList<int> results;
    QObject::connect(
        &bridge, &VXQmlInterface::cmdResult, [&](int cmd, int, QString) { results << cmd; });

    EXPECT_EQ(bridge.relay()->searchDeviceList(), 0);
    EXPECT_EQ(results, QList<int> { UIStruct::CMD_GetPrinters }) << "emitted before the return";
    EXPECT_EQ(onData("model_deviceList.deviceList.length").toInt(), 1);
    EXPECT_EQ(onData("model_deviceList.deviceList[0].name").toString(), QStringLiteral("office"));
    EXPECT_EQ(onData("model_deviceList.first_device").toInt(), 0) << "it answers ping";
    EXPECT_EQ(bridge.deviceNames(), QStringList { QStringLiteral("office") });

    bridge.relay()->connectDevice(QStringLiteral("office"));
    ASSERT_TRUE(waitUntil([&] { return results.contains(UIStruct::CMD_SetCurrentPrinter); }));
    EXPECT_EQ(onData("currentDevice.url").toString(), QStringLiteral("socket://127.0.0.5:9100"));
    EXPECT_EQ(onData("currentDevice.mfp").toBool(), true);
}

// The screens' own calls: the names come in the order of the list on the data
// object, and an index outside them chooses nothing.
TEST(PrinterSearch, ScreensChooseByIndexIntoTheList)
{
    CupsFixture cups;
    ASSERT_TRUE(cups.isRunning());
    ASSERT_TRUE(cups.addQueue(QStringLiteral("office"), QStringLiteral("socket://127.0.0.5:9100")));
    ASSERT_TRUE(cups.addQueue(QStringLiteral("lab"), QStringLiteral("socket://127.0.0.6:9100")));

    ScreenData uidata;
    ASSERT_NE(uidata.object, nullptr);
    const auto onData = [&](const QString &expression) { return uidata.on(expression); };
    Worker::Options options;
    options.startPoll = false;
    VXQmlInterface bridge(std::move(options));
    bridge.setScanDataHandle(QVariant::fromValue(uidata.object.get()));
    int selections = 0;
    QObject::connect(&bridge, &VXQmlInterface::cmdResult,
        [&](int cmd, int, QString) { selections += cmd == UIStruct::CMD_SetCurrentPrinter; });

    const QStringList names = bridge.searchDeviceList();
    ASSERT_EQ(names.size(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(onData(QStringLiteral("model_deviceList.deviceList[%1].name").arg(i)).toString(),
            names[i]);

    bridge.connectDevice(-1);
    bridge.connectDevice(names.size());
    settle(300);
    EXPECT_EQ(selections, 0);
    EXPECT_EQ(bridge.relay()->currentPrinter(), QString());

    const int lab = names.indexOf(QStringLiteral("lab"));
    bridge.connectDevice(lab);
    ASSERT_TRUE(waitUntil([&] { return selections == 1; }));
    EXPECT_EQ(bridge.relay()->currentPrinter(), QStringLiteral("lab"));
    EXPECT_EQ(onData(QStringLiteral("currentDevice.url")).toString(),
        QStringLiteral("socket://127.0.0.6:9100"));
}
