// The dispatcher's whole command table: every command id the screens can
// send, through cmdFromUi, against the simulated printer. Each row names the
// vendor requests that must reach the wire (class/sub-command, and the byte
// a one-byte set carries), the result and the type of the answer's data, so
// a command wired to the wrong operation (a factory reset that clears the
// memory) fails here.
#include "WorkerFixture.h"

#include <QByteArray>
#include <QMetaEnum>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Wire = std::vector<std::string>;

struct Row
{
    int cmd;
    QVariant payload;
    Wire wire; // the vendor requests, in order
    int result;
    const char *dataType; // QVariant::typeName() of the answer; null: no data
    std::vector<int> answers; // the commands answered, in order; empty: {cmd}
};

const char *const text = "QString";

// "107/183 01": class, sub-command, and for a one-byte set its byte.
std::string describe(const sim::Bytes &request)
{
    char out[32];
    std::snprintf(out, sizeof out, "%x/%u", unsigned(request.at(4) | request.at(5) << 8),
        unsigned(request.at(10)));
    std::string line = out;
    if (request.size() == 12) {
        std::snprintf(out, sizeof out, " %02X", unsigned(request.at(11)));
        line += out;
    }
    return line;
}

template <typename Record> QVariant payload(Record record = Record())
{
    return QVariant::fromValue(record);
}

UIStruct_net allParts()
{
    UIStruct_net net;
    net.mode = 7;
    net.ipv4.address = QStringLiteral("127.0.0.5");
    net.wifi.ssid = QStringLiteral("office");
    return net;
}

UIStruct_savetime sleepTime(int minutes)
{
    UIStruct_savetime savetime;
    savetime.sleeptime = minutes;
    return savetime;
}

// A resolution index outside the table: refused before any scanner traffic.
UIStruct_scanSettings unknownResolution()
{
    UIStruct_scanSettings settings;
    settings.dpi = 5;
    return settings;
}

UIStruct_changeip notAnAddress()
{
    UIStruct_changeip change;
    change.ip = QStringLiteral("not-an-address");
    return change;
}

std::vector<Row> rows()
{
    using U = UIStruct;
    const int notServed = U::Not_Support_CMD;
    return {
        { U::CMD_GetDefaultPrinter, {}, {}, notServed, nullptr, {} },
        // No scheduler in this test: the search finds nothing.
        { U::CMD_GetPrinters, {}, {}, 0, "QList<UIStruct_device>", {} },
        { U::CMD_GetStatus, {}, {}, 0, "UIStruct_status", {} },
        { U::CMD_Scan, payload(unknownResolution()), {}, -1, text, {} },
        { U::CMD_ScanUpdate, {}, {}, notServed, nullptr, {} },
        { U::CMD_SetCurrentPrinter, {}, {}, 0, "UIStruct_device",
            { U::CMD_GetStatus, U::CMD_SetCurrentPrinter } },
        { U::CMD_COPY, payload<UIStruct_copySettings>(), { "109/1" }, 0, text, {} },
        { U::CMD_SetCommonSettings, payload<UIStruct_commonSettings>(), {}, 0, text, {} },
        { U::CMD_GetCommonSettings, {}, { "107/4", "107/0" }, 0, "UIStruct_commonSettings", {} },
        { U::CMD_SetSoftap, payload<UIStruct_softap>(), { "106/17" }, 0, text, {} },
        { U::CMD_GetSoftap, {}, { "106/16" }, 0, "UIStruct_softap", {} },
        { U::CMD_SetWifi, payload<UIStruct_wifi>(), { "106/1" }, 0, text, {} },
        { U::CMD_GetWifi, {}, { "106/0", "106/8", "106/7" }, 0, "UIStruct_wifi", {} },
        { U::CMD_SetIpv4, payload<UIStruct_ipv4>(), { "105/1" }, 0, text, {} },
        { U::CMD_GetIpv4, {}, { "105/0" }, 0, "UIStruct_ipv4", {} },
        { U::CMD_SetSavetime, payload(sleepTime(30)), { "107/1 1E" }, 0, text, {} },
        { U::CMD_GetSavetime, {}, { "107/0" }, 0, "UIStruct_savetime", {} },
        { U::CMD_SetPassword, payload<UIStruct_password>(), { "107/6" }, 0, text, {} },
        // The printer has no password read or check: refused before the wire.
        { U::CMD_GetPassword, {}, {}, -6, "UIStruct_password", {} },
        { U::CMD_checkPassword, payload<UIStruct_password>(), {}, -6, text, {} },
        { U::CMD_SetScanpath, {}, {}, notServed, nullptr, {} },
        { U::CMD_GetScanpath, {}, {}, notServed, nullptr, {} },
        { U::CMD_SetAdvancedSettings, payload<UIStruct_advanced_settings>(), { "107/3" }, 0, text,
            {} },
        { U::CMD_GetAdvancedSettings, {}, { "107/4", "107/0", "107/2" }, 0,
            "UIStruct_advanced_settings", {} },
        { U::CMD_ResetToner, {}, { "107/25 00" }, 0, text, {} },
        { U::CMD_ResetDrum, {}, { "107/26 00" }, 0, text, {} },
        { U::CMD_ResetFusingsc, {}, { "107/11 00" }, 0, text, {} },
        { U::CMD_GetJobAutoCancel, {}, { "107/57" }, 0, "int", {} },
        { U::CMD_SetJobAutoCancel, QVariant(1), { "107/58 01" }, 0, text, {} },
        { U::CMD_ClearOPC, {}, { "107/59" }, 0, text, {} },
        { U::CMD_ClearMemory, {}, { "107/60" }, 0, text, {} },
        { U::CMD_FactoryReset, {}, { "107/44" }, 0, text, {} },
        // No file name and no pages: nothing to write.
        { U::CMD_SavePDF, payload<UIStruct_pdf>(), {}, -1, text, {} },
        // No image editor in this dispatcher: every save fails.
        { U::CMD_SaveImage, payload<UIStruct_image>(), {}, -1, text, {} },
        { U::CMD_deleteImages, {}, {}, notServed, nullptr, {} },
        { U::CMD_SetNet, payload(allParts()), { "105/1", "106/1", "106/33" }, 0, text, {} },
        { U::CMD_GetNet, payload(allParts()), { "105/0", "106/32", "106/0", "106/8", "106/7" }, 0,
            "UIStruct_net", {} },
        { U::CMD_PrintTestPage, payload<UIStruct_printtestpage>(), {}, notServed, nullptr, {} },
        { U::CMD_UserCenter, {}, {}, notServed, nullptr, {} },
        { U::CMD_GetTonerMsg2, {}, {}, notServed, nullptr, {} },
        { U::CMD_TonerRecoveryAccept, {}, { "107/183 00" }, 0, text, {} },
        { U::CMD_TonerRecoveryCancel, {}, { "107/183 01" }, 0, text, {} },
        { U::CMD_IsMainView, {}, {}, notServed, nullptr, {} },
        { U::CMD_IsNotMainView, {}, {}, notServed, nullptr, {} },
        { U::CMD_IsRetry, {}, {}, 0, nullptr, { -1 } },
        // No status service listens here: every question goes unanswered.
        { U::CMD_AutoChangIp, {}, {}, 0, "UIStruct_autochangeip_settings",
            { U::CMD_AutoChangIp, U::CMD_GetStatus } },
        { U::CMD_ChangIp, payload(notAnAddress()), {}, notServed, "UIStruct_changeip", {} },
        { U::CMD_UpdataCurrentPrinter, {}, {}, 0, nullptr, { -1 } },
        { U::CMD_Toner_Stir_Set, {}, { "107/184 01" }, 0, text, {} },
        { U::CMD_GetAdvancedSettings1, {}, { "107/2" }, 0, "UIStruct_advanced_settings", {} },
    };
}

class CommandTable : public WorkerTest
{
protected:
    void SetUp() override
    {
        // A scheduler that is not there: the search must never reach the
        // machine's own.
        qputenv("CUPS_SERVER", "/tmp/no-scheduler/cups.sock");
        WorkerTest::SetUp();
    }

    // The simulated printer listed and current, whatever the last row did.
    void select()
    {
        if (worker->findDevice(QStringLiteral("office")) < 0)
            worker->addDevice(
                device(QStringLiteral("office"), QStringLiteral("socket://127.0.0.5:9100")));
        worker->cmdFromUi(UIStruct::CMD_SetCurrentPrinter, QStringLiteral("office"));
        answers.take();
        // The access-point list is read only while the Wi-Fi is on.
        printer.vendorStore().setGetData(0x106, 8, sim::Bytes { 1 });
        printer.journal().clear();
    }

    Wire wire() const
    {
        Wire out;
        for (const sim::JournalEntry &entry : printer.journal().entries()) {
            if (entry.channel == "vendor")
                out.push_back(describe(entry.bytes));
        }
        return out;
    }
};

} // namespace

TEST_F(CommandTable, EveryCommandId)
{
    const std::vector<Row> table = rows();
    ASSERT_EQ(table.size(), 50u);
    for (size_t i = 0; i < table.size(); ++i) {
        const Row &row = table[i];
        ASSERT_EQ(row.cmd, int(i)) << "the table lists every id in order";
        SCOPED_TRACE(QMetaEnum::fromType<UIStruct::CmdType>().valueToKey(row.cmd));
        select();
        worker->cmdFromUi(row.cmd, QStringLiteral("office"), row.payload);

        EXPECT_EQ(wire(), row.wire);
        const std::vector<Answer> got = answers.take();
        std::vector<int> cmds;
        for (const Answer &answer : got)
            cmds.push_back(answer.cmd);
        std::vector<int> expected = row.answers;
        if (expected.empty())
            expected = { row.cmd };
        if (expected == std::vector<int> { -1 })
            expected.clear(); // no answer at all
        ASSERT_EQ(cmds, expected);
        // Receivers check a record's type by its name: every record the
        // dispatcher takes or answers is registered under its own.
        std::vector<QVariant> records { row.payload };
        for (const Answer &answer : got)
            records.push_back(answer.data);
        for (const QVariant &record : records) {
            if (record.isValid()) {
                EXPECT_EQ(QMetaType::type(record.typeName()), record.userType())
                    << record.typeName();
            }
        }
        for (const Answer &answer : got) {
            if (answer.cmd != row.cmd)
                continue;
            EXPECT_EQ(answer.result, row.result);
            if (row.dataType) {
                EXPECT_STREQ(answer.data.typeName(), row.dataType);
            } else {
                EXPECT_FALSE(answer.data.isValid()) << answer.data.typeName();
            }
        }
    }
}

// Ids outside the vocabulary answer like the ones nobody serves.
TEST_F(CommandTable, IdsOutsideTheVocabulary)
{
    for (int cmd : { -1, 50, 1000 }) {
        SCOPED_TRACE(cmd);
        worker->cmdFromUi(cmd, QString(), QVariant());
        const std::vector<Answer> got = answers.take();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].cmd, cmd);
        EXPECT_EQ(got[0].result, int(UIStruct::Not_Support_CMD));
        EXPECT_FALSE(got[0].data.isValid());
    }
    EXPECT_TRUE(wire().empty());
}
