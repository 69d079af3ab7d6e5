// The screens' bridge with the real dispatcher behind it: the command gate,
// refused texts, the results as the screens receive them and as they land on
// the screens' data object, and what QML sees of the vocabulary.
#include "VXQmlInterface.h"
#include "PanelTestSupport.h"
#include "TonerPageCounters.h"
#include "TonerPageState.h"
#include "UIDeviceManager.h"
#include "UInterface.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QTemporaryDir>
#include <QtQml>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// One emission, its arguments copied by value, so a test can look at it long after the slot has
// returned and further events have arrived.
struct Signal
{
    int cmd;
    int result;
    QString data;
};

// The bridge, the screens' data object in a QML engine, and every signal the
// screens would receive.
class Bridge : public ::testing::Test
{
protected:
    // Runs before each test body. A fatal failure in here keeps the body from running, so a test
    // may use the data object without testing it for null.
    void SetUp() override
    {
        // Both flags are process-wide and outlive a test. ResultsAsTheScreensReceiveThem sets
        // gbStatusFlag, for one, and BridgeWithPoll would then no longer see the placeholder text
        // it expects.
        gbStatusFlag = false;
        gbIsMainView = false;
        // The virtual options() is asked here and not in a constructor, so the override in a
        // derived fixture takes effect.
        bridge = std::make_unique<VXQmlInterface>(options());
        QObject::connect(
            bridge.get(), &VXQmlInterface::cmdResult, [this](int cmd, int result, QString data) {
                results.push_back({ cmd, result, data });
            });
        // Statuses are kept apart from the other results, so a test can show which of the two
        // signals carried a command.
        QObject::connect(bridge.get(), &VXQmlInterface::cmdResult_status,
            [this](int cmd, int result, QString data) {
                statuses.push_back({ cmd, result, data });
            });
        QQmlComponent component(&engine);
        // The three properties are those the bridge fills in. Declared as var, they start
        // undefined and take a script object or a list alike. The text imports only QtQml and
        // comes from memory, so create() can follow at once.
        component.setData("import QtQml 2.0\n"
                          "QtObject { property var currentDevice; property var deviceStatus;"
                          " property var model_deviceList }",
            QUrl());
        uidata.reset(component.create());
        ASSERT_NE(uidata, nullptr) << component.errorString().toStdString();
    }

    virtual Worker::Options options()
    {
        // Without polling, only what a test sends or hands in produces results, which lets the
        // tests count them exactly. The empty pause functions keep the command thread from
        // sleeping between attempts.
        Worker::Options options;
        options.startPoll = false;
        options.retryPause = [](int) {};
        options.devicePause = [](int) {};
        return options;
    }

    // A script expression on the data object.
    QVariant onData(const char *expression)
    {
        // The data object is the scope, so an expression names its properties directly, as in
        // "currentDevice.url". An expression that fails gives an invalid QVariant, which reads as
        // 0 or as an empty text and so misses the expected values.
        QQmlExpression e(engine.rootContext(), uidata.get(), QString::fromLatin1(expression));
        return e.evaluate();
    }

    // Waits for the result of `cmd`.
    Signal resultOf(int cmd)
    {
        // On a timeout this goes back unchanged. Its result is 0, so a caller that expects -1 or
        // 261 fails, while a caller that ignores the return value simply goes on.
        Signal found { -1, 0, QString() };
        // The search runs from the oldest entry and takes the first match. An earlier answer to
        // the same command would therefore satisfy it at once, which is why tests clear the
        // results before they send a command again.
        waitUntil([&] {
            for (const Signal &s : results) {
                if (s.cmd == cmd) {
                    found = s;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    // The bridge's gate opens on the next result, here a status.
    void nextStatus() { bridge->slot_cmdComplete(UIStruct::CMD_GetStatus, 0, QVariant()); }

    // Declared ahead of the data object and so destroyed after it: the object goes while the
    // engine that made it still exists.
    QQmlEngine engine;
    std::unique_ptr<QObject> uidata;
    std::unique_ptr<VXQmlInterface> bridge;
    std::vector<Signal> results;
    std::vector<Signal> statuses;
};

} // namespace

// Walks one bridge through every way a command can end: without a printer, behind a shut gate,
// with a refused text, unserved, and unanswered. Each step leaves the gate as the next one needs
// it, so the order of the steps matters.
TEST_F(Bridge, GateRefusedTextsAndUnservedCommands)
{
    LogCapture log;
    bridge->setCmd(UIStruct::CMD_GetSavetime);
    EXPECT_TRUE(log.contains(QStringLiteral("set current printer first")));
    // The relay answers nothing while no printer is chosen, so no result would come to open the
    // gate. The status handed in here takes that part.
    nextStatus();

    // Goes to the relay directly and so past the gate. The -1 does not undo the choice: the
    // commands below do reach the dispatcher.
    bridge->relay()->connectDevice(QStringLiteral("office"));
    EXPECT_EQ(resultOf(UIStruct::CMD_SetCurrentPrinter).result, -1) << "not in any printer list";
    // The count of exactly one result further down must start from here.
    results.clear();

    // Two commands in one handler: the second is lost without a word.
    bridge->setCmd(20);
    // The text is a valid one, so the shut gate is the only reason left for losing the command.
    bridge->setCmd(UIStruct::CMD_SetSavetime, QStringLiteral(R"({"sleeptime":5})"));
    EXPECT_EQ(log.count(QStringLiteral("cmd is busy")), 1);
    EXPECT_EQ(resultOf(20).result, 261);
    // Time for a late answer to the second command. Without it the count could be right merely
    // because it was taken too early.
    settle(200);
    ASSERT_EQ(results.size(), 1u);

    // Refused texts answer at once and keep the gate shut until the next result.
    struct Refused
    {
        int cmd;
        QString data;
    } refused[] = {
        { UIStruct::CMD_SetSavetime, QStringLiteral("{}") },
        { UIStruct::CMD_SetSavetime, QStringLiteral("[5]") },
        { UIStruct::CMD_SetSavetime, QStringLiteral("five") },
        { UIStruct::CMD_Scan, QString() },
        { UIStruct::CMD_Scan, QStringLiteral(R"({"originalSize":0,"color":7,"quality":0,"dpi":2,
                "document_type":0,"brightness":50,"contrast":50,"scanpath":"/tmp"})") },
    };
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.data.toStdString());
        results.clear();
        // Both messages were logged in the round before. Left in place, they would satisfy the
        // checks of this round whatever it does.
        log.clear();
        bridge->setCmd(r.cmd, r.data);
        // No event loop has turned since setCmd, so the answer was emitted inside the call and the
        // dispatcher had no part in it.
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].cmd, r.cmd);
        EXPECT_EQ(results[0].result, -1);
        EXPECT_EQ(results[0].data, QStringLiteral("parse settings error"));
        EXPECT_TRUE(log.contains(QStringLiteral("parse settings error")));
        // Shows that the refusal did not open the gate although it was emitted as a result. The
        // status after it does, otherwise the next text would be turned away as busy before it is
        // parsed.
        bridge->setCmd(UIStruct::CMD_GetSavetime);
        EXPECT_TRUE(log.contains(QStringLiteral("cmd is busy")));
        nextStatus();
    }

    // Commands the dispatcher does not serve come back with 261 and open the gate.
    for (int cmd : { 0, 20, int(UIStruct::CMD_IsMainView) }) {
        // No status is needed between these rounds, because the 261 itself opens the gate for the
        // next command.
        results.clear();
        bridge->setCmd(cmd);
        EXPECT_EQ(resultOf(cmd).result, 261) << cmd;
    }
    EXPECT_TRUE(gbIsMainView) << "set by CMD_IsMainView's result";

    // The retry mode is on before the dispatcher sees the command, which
    // answers nothing.
    gbIsRetry = false;
    results.clear();
    bridge->setCmd(UIStruct::CMD_IsRetry);
    // Checked before any event is handled, so the flag was set within the call.
    EXPECT_TRUE(gbIsRetry);
    settle(200);
    EXPECT_TRUE(results.empty());
    gbIsRetry = false;
}

// The status goes out every tick through its own signal and the data object.
class BridgeWithPoll : public Bridge
{
protected:
    Worker::Options options() override
    {
        // Starts from the base options to keep the empty pauses, then turns on only the polling.
        Worker::Options options = Bridge::options();
        options.startPoll = true;
        options.tickMs = 100;
        return options;
    }
};

// The statuses here come from the command thread and not from the test, so each step waits for a
// number of them and never for a fixed time.
TEST_F(BridgeWithPoll, StatusOnlyThroughItsOwnSignal)
{
    bridge->setScanDataHandle(QVariant::fromValue(uidata.get()));
    ASSERT_TRUE(waitUntil([&] { return statuses.size() >= 3; }));
    // The two loops check both directions: no status among the ordinary results, and nothing but
    // statuses in the other list.
    for (const Signal &s : results)
        EXPECT_NE(s.cmd, UIStruct::CMD_GetStatus);
    for (const Signal &s : statuses)
        EXPECT_EQ(s.cmd, UIStruct::CMD_GetStatus);
    EXPECT_EQ(onData("deviceStatus.status").toInt(), 240) << "no printer chosen";
    EXPECT_EQ(
        onData("deviceStatus.simple_status_str").toString(), QStringLiteral("ResStr_getting_info"));
    // A property missing from the record would read "undefined" here, where toBool() would have
    // turned it into a plain false.
    EXPECT_EQ(onData("typeof deviceStatus.enableScan").toString(), QStringLiteral("boolean"));

    // A refused text keeps the gate shut only until the next status.
    bridge->setCmd(UIStruct::CMD_SetSavetime, QStringLiteral("{}"));
    // Counted after the refusal, with no event handled in between, so the status waited for is one
    // that arrived later.
    const size_t seen = statuses.size();
    ASSERT_TRUE(waitUntil([&] { return statuses.size() > seen; }));
    bridge->relay()->connectDevice(QStringLiteral("office"));
    resultOf(UIStruct::CMD_SetCurrentPrinter);
    bridge->setCmd(20);
    EXPECT_EQ(resultOf(20).result, 261);
}

// Hands the results straight to the bridge's slot. It answers within the call, so results.back()
// is the answer to the line before and no waiting is needed.
TEST_F(Bridge, ResultsAsTheScreensReceiveThem)
{
    UIStruct_device office;
    office.name = QStringLiteral("office");
    office.url = QStringLiteral("socket://127.0.0.5:9100");
    office.online = true;
    UIStruct_device lab = office;
    lab.name = QStringLiteral("lab");
    lab.online = false;
    // The printer that is offline stands first, so first_device must come out as 1, the place of
    // "office", and not as 0.
    const QVariant list = QVariant::fromValue(QList<UIStruct_device> { lab, office });

    // Without a data object the list, the printer and the status keep their own text.
    bridge->slot_cmdComplete(UIStruct::CMD_GetPrinters, 0, list);
    bridge->slot_cmdComplete(UIStruct::CMD_SetCurrentPrinter, 0, QVariant::fromValue(office));
    ASSERT_EQ(results.size(), 2u);
    // The signal goes out even without a data object, only with an empty text, and the list of
    // names stays empty too.
    EXPECT_EQ(results[0].data, QString());
    EXPECT_EQ(results[1].data, QString());
    EXPECT_TRUE(bridge->deviceNames().isEmpty());
    results.clear();

    bridge->setScanDataHandle(QVariant::fromValue(uidata.get()));
    EXPECT_EQ(bridge->getScanDataHandle(), uidata.get());
    bridge->slot_cmdComplete(UIStruct::CMD_GetPrinters, 0, list);
    EXPECT_EQ(onData("model_deviceList.first_device").toInt(), 1);
    EXPECT_EQ(onData("model_deviceList.deviceList[1].name").toString(), QStringLiteral("office"));
    EXPECT_EQ(
        bridge->deviceNames(), (QStringList { QStringLiteral("lab"), QStringLiteral("office") }));
    // The signal carries the bare list, while the data object gets it wrapped together with
    // first_device.
    EXPECT_TRUE(results.back().data.startsWith(QLatin1Char('['))) << "the array alone";

    bridge->slot_cmdComplete(UIStruct::CMD_SetCurrentPrinter, 0, QVariant::fromValue(office));
    EXPECT_EQ(onData("currentDevice.url").toString(), office.url);

    UIStruct_status status;
    status.status = 193;
    status.simple_status_str = QStringLiteral("Cover open");
    bridge->slot_cmdComplete(UIStruct::CMD_GetStatus, 0, QVariant::fromValue(status));
    EXPECT_EQ(
        onData("deviceStatus.simple_status_str").toString(), QStringLiteral("ResStr_getting_info"))
        << "the printer's texts only after its first real status";
    // The same record is handed in twice, so this flag alone decides between the placeholder and
    // the printer's own text.
    gbStatusFlag = true;
    bridge->slot_cmdComplete(UIStruct::CMD_GetStatus, 0, QVariant::fromValue(status));
    EXPECT_EQ(onData("deviceStatus.simple_status_str").toString(), status.simple_status_str);
    EXPECT_EQ(statuses.size(), 2u);

    // The stirring support comes from the machine information, not the record.
    gbTonerStirSupport = 1;
    // The record is freshly made, with its stirring field untouched, so the 1 in the text can only
    // come from the global.
    bridge->slot_cmdComplete(
        UIStruct::CMD_GetAdvancedSettings1, 0, QVariant::fromValue(UIStruct_advanced_settings()));
    EXPECT_TRUE(results.back().data.contains(QStringLiteral("\"toner_stir_support\": 1")));
    gbTonerStirSupport = 0;

    bridge->slot_cmdComplete(UIStruct::CMD_GetJobAutoCancel, 0, QVariant(1));
    // Compared whole, so the four-space indent and the closing line break are part of what the
    // screens get.
    EXPECT_EQ(results.back().data, QStringLiteral("{\n    \"enable\": 1\n}\n"));

    // The dispatcher's busy answer is passed on as it came.
    const QString busyText = UIDeviceManager::getResultString(4);
    // A get command normally brings a record. With a text in its place the bridge must not try to
    // write it as JSON. The text is fetched from its source so that rewording it does not break
    // the test.
    bridge->slot_cmdComplete(UIStruct::CMD_GetWifi, 4, busyText);
    EXPECT_EQ(results.back().cmd, UIStruct::CMD_GetWifi);
    EXPECT_EQ(results.back().result, 4);
    EXPECT_EQ(results.back().data, busyText);
    // A set command's text, and a record a command has no writer for.
    bridge->slot_cmdComplete(UIStruct::CMD_SetWifi, 3, QStringLiteral("unsupported"));
    EXPECT_EQ(results.back().data, QStringLiteral("unsupported"));

    // The main view's own commands, and the property.
    bridge->slot_cmdComplete(UIStruct::CMD_IsMainView, 261, QVariant());
    // The flag follows the command even though its result is 261, as for any command the
    // dispatcher does not serve.
    EXPECT_TRUE(bridge->getIsMainView());
    bridge->slot_cmdComplete(UIStruct::CMD_IsNotMainView, 261, QVariant());
    EXPECT_FALSE(bridge->getIsMainView());
    // Goes through the meta-object as a QML binding would, and must end in the same global that
    // the getter reads.
    bridge->setProperty("isMainView", true);
    EXPECT_TRUE(gbIsMainView);
    gbIsMainView = false;
}

TEST_F(Bridge, ScanProgressAsJson)
{
    std::vector<Signal> updates;
    QObject::connect(
        bridge.get(), &VXQmlInterface::cmdUpdate, [&](int cmd, int result, int, QString data) {
            // The state, the third argument, is dropped; the command is enough to tell the two
            // updates apart.
            updates.push_back({ cmd, result, data });
        });
    UIStruct_ScanPara page;
    page.progress = 30;
    std::strcpy(page.filename, "/tmp/tmpscan_x/1.jpg");
    bridge->slot_cmdUpdate(
        UIStruct::CMD_Scan, 0, UIStruct::CMDState_scanPageProgress, QVariant::fromValue(page));
    bridge->slot_cmdUpdate(UIStruct::CMD_GetPrinters, 0, UIStruct::CMDState_searchedOneDevice,
        QVariant::fromValue(UIStruct_device()));
    // The update about a found printer is passed on as well, but with an empty text: only the scan
    // page is written as JSON.
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_TRUE(updates[0].data.contains(QStringLiteral("\"progress\": 30")));
    EXPECT_TRUE(updates[0].data.contains(QStringLiteral("/tmp/tmpscan_x/1.jpg")));
    EXPECT_EQ(updates[1].data, QString());
}

// serial.ini lies in the working directory.
TEST_F(Bridge, TonerPageStepAndTonerRecovery)
{
    // A directory of its own gives the test a fresh serial.ini and leaves the one in the real
    // working directory alone.
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    int resets = 0;
    QObject::connect(bridge.get(), &VXQmlInterface::cmdTonerReset, [&] { ++resets; });

    // No toner read yet: nothing happens.
    _2ndDeriaINO.set(QString());
    // The step runs when the command's result arrives, so handing in the result is enough and
    // nothing has to be sent.
    bridge->slot_cmdComplete(UIStruct::CMD_UserCenter, 261, QVariant());
    EXPECT_EQ(resets, 0);

    _2ndDeriaINO.set(QStringLiteral("QZT0001"));
    gbNewTonerPageNumber = 120;
    tonerNewFlag = false;
    bridge->slot_cmdComplete(UIStruct::CMD_UserCenter, 261, QVariant());
    EXPECT_EQ(resets, 1);
    // This object is made before the recovery and asked again after it, so it also shows that the
    // change made by the bridge is seen through an existing object.
    TonerPageCounters counters;
    EXPECT_EQ(counters.pageNumber(QStringLiteral("QZT0001")), 120);
    EXPECT_EQ(counters.times(QStringLiteral("QZT0001")), 1);

    // Without a chosen printer the next command would be refused.
    bridge->relay()->connectDevice(QStringLiteral("office"));
    resultOf(UIStruct::CMD_SetCurrentPrinter);
    bridge->setCmd(UIStruct::CMD_TonerRecoveryAccept);
    // Read directly after setCmd: the counters are gone before the dispatcher answers. An unknown
    // serial reads -1, unlike a count of 0.
    EXPECT_EQ(counters.times(QStringLiteral("QZT0001")), -1);
    EXPECT_EQ(counters.pageNumber(QStringLiteral("QZT0001")), -1);
    resultOf(UIStruct::CMD_TonerRecoveryAccept);

    _2ndDeriaINO.set(QString());
    // The old directory is restored before the temporary one is removed at the end of the scope,
    // and so that later tests do not run in a directory that no longer exists.
    QDir::setCurrent(before);
}

TEST_F(Bridge, WifiPasswordNeverReachesTheLog)
{
    LogCapture log;
    bridge->relay()->connectDevice(QStringLiteral("office"));
    resultOf(UIStruct::CMD_SetCurrentPrinter);
    bridge->setCmd(UIStruct::CMD_SetWifi,
        QStringLiteral(R"({"ssid":"lab","password":"Tr0ub4dor&3","encryption":4,"wepkeyid":0})"));
    // Waits for the answer, so that whatever the command thread logs on the way is captured as
    // well.
    resultOf(UIStruct::CMD_SetWifi);
    // Here the password sits one level deeper, inside the "wifi" object, and must be masked there
    // too.
    bridge->setCmd(UIStruct::CMD_SetNet,
        QStringLiteral(R"({"mode":4,"wifi":{"ssid":"lab","password":"Tr0ub4dor&3",
            "encryption":4,"wepkeyid":0},"wifi_ipv4":{},"ipv4":{}})"));
    resultOf(UIStruct::CMD_SetNet);
    // These two checks give the last one its meaning: an empty log would hold no password either.
    EXPECT_TRUE(log.contains(QStringLiteral("set cmd:11")));
    EXPECT_TRUE(log.contains(QStringLiteral("********")));
    // Only the part before the ampersand is searched for, so a copy with the special character
    // escaped would be found too.
    EXPECT_FALSE(log.contains(QStringLiteral("Tr0ub4dor"))) << log.lines().join('\n').toStdString();
}

// Needs no bridge object: the values are read through the registered type name alone, as the
// screens do.
TEST(BridgeQml, VocabularyReadThroughTheType)
{
    qmlRegisterType<VXQmlInterface>("com.pelvane.VXInterface", 1, 0, "VXInterface");
    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The strict comparison makes sure that Offline is a number in QML and not an undefined name
    // or a text.
    component.setData("import QtQml 2.0\nimport com.pelvane.VXInterface 1.0\n"
                      "QtObject { property bool offline: VXInterface.Offline === 241;"
                      " property var values: [VXInterface.CMD_Scan, VXInterface.Status_Error,"
                      " VXInterface.CMDState_scanPageProgress, VXInterface.Not_Support_CMD] }",
        QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_NE(object, nullptr) << component.errorString().toStdString();
    EXPECT_TRUE(object->property("offline").toBool());
    // The last value is the same 261 with which unserved commands come back in the tests above.
    EXPECT_EQ(object->property("values").toList(), (QVariantList { 3, 8, 1, 261 }));
}
