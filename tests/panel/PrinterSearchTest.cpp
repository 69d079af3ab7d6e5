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

TEST(PrinterSearch, SynchronousSearchReturnsAfterTheScreensHaveTheList)
{
    CupsFixture cups; // before anything in this process asks libcups
    ASSERT_TRUE(cups.isRunning());
    ASSERT_TRUE(cups.addQueue(QStringLiteral("office"), QStringLiteral("socket://127.0.0.5:9100")));

    QQmlEngine engine;
    QQmlComponent component(&engine);
    // Plays the screens' data object. It has to declare the properties the bridge fills, and the
    // test reads two of them back below.
    component.setData("import QtQml 2.0\n"
                      "QtObject { property var currentDevice; property var deviceStatus;"
                      " property var model_deviceList }",
        QUrl());
    std::unique_ptr<QObject> uidata(component.create());
    ASSERT_NE(uidata, nullptr);
    // The object is the expression's scope, so bare names such as currentDevice resolve to its
    // properties.
    const auto onData = [&](const char *expression) {
        return QQmlExpression(engine.rootContext(), uidata.get(), QString::fromLatin1(expression))
            .evaluate();
    };

    Worker::Options options;
    options.startPoll = false;
    VXQmlInterface bridge(std::move(options));
    bridge.setScanDataHandle(QVariant::fromValue(uidata.get()));
    QList<int> results;
    // Without a context object the lambda runs directly in the emitting thread, so a result is
    // recorded at the moment it is emitted.
    QObject::connect(
        &bridge, &VXQmlInterface::cmdResult, [&](int cmd, int, QString) { results << cmd; });

    EXPECT_EQ(bridge.relay()->searchDeviceList(), 0);
    // The test has not turned the event loop since the call, so a result found here was emitted
    // while searchDeviceList() was still waiting. A version that returned first and answered later
    // would leave the list empty.
    EXPECT_EQ(results, QList<int> { UIStruct::CMD_GetPrinters }) << "emitted before the return";
    EXPECT_EQ(onData("model_deviceList.deviceList.length").toInt(), 1);
    EXPECT_EQ(onData("model_deviceList.deviceList[0].name").toString(), QStringLiteral("office"));
    EXPECT_EQ(onData("model_deviceList.first_device").toInt(), 0) << "it answers ping";
    EXPECT_EQ(bridge.deviceNames(), QStringList { QStringLiteral("office") });

    bridge.relay()->connectDevice(QStringLiteral("office"));
    // Unlike the search, the choice is not expected to be finished when the call returns, so the
    // event loop is turned until its result arrives.
    ASSERT_TRUE(waitUntil([&] { return results.contains(UIStruct::CMD_SetCurrentPrinter); }));
    EXPECT_EQ(onData("currentDevice.url").toString(), QStringLiteral("socket://127.0.0.5:9100"));
    EXPECT_EQ(onData("currentDevice.mfp").toBool(), true);
}
