// The device operations against the simulated printer on loopback: what
// goes on the wire, what the printer keeps, and what comes back.
#include "SimulatedPrinterFixture.h"

#include "vendor/VendorCommandTable.h"
#include "vendor/VendorPacket.h"

#include <QtGlobal>

#include <functional>

namespace {

// Shared by collect(), which fills it, and PasswordsAreNeverLogged, which reads it. It outlives a
// single test, so a test that uses it has to clear it first.
QStringList logged;

// Has the signature qInstallMessageHandler() wants. The message type and context are dropped
// because the test looks at the text alone.
void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    logged << message;
}

} // namespace

// The panel's size table and the printer's own copy, written apart from
// each other, agree on every command: each one the panel can send crosses
// the wire whole, the printer takes it without a complaint, and the data of
// a get comes back whole.
TEST_P(OnBothTransports, EveryCommandOfTheSizeTableCrossesTheWire)
{
    const std::vector<VendorCommandId> commands = VendorCommandTable::commands();
    // Pins the size of the table, so a command added or dropped has to be acknowledged here, and
    // an empty table cannot let the loop below pass without testing anything.
    ASSERT_EQ(commands.size(), 43u);

    // Declared before the channel, which is given the raw pointer, so it is destroyed after the
    // channel.
    std::unique_ptr<DeviceIOManager> devices = makeDevices();
    LShell channel(devices.get(), [](int) { });
    Printer_struct target {};
    strcpy(target.deviceUri, deviceUri());
    // One open serves the whole loop; the commands follow each other on the same channel until
    // close().
    ASSERT_EQ(channel.open(&target), 0);
    for (const VendorCommandId &command : commands) {
        SCOPED_TRACE(
            std::to_string(command.commandClass) + "/" + std::to_string(command.subCommand));
        VendorCommandSize size;
        ASSERT_TRUE(VendorCommandTable::find(command.commandClass, command.subCommand, &size));
        // A get sends the bare header; a set is answered with one.
        EXPECT_EQ(size.isSet ? size.replySize : size.requestSize, VendorPacket::headerSize);
        const int area = size.area();
        // The buffer starts as 0x5A while the simulated printer answers a get with 0xA5. The two
        // patterns differ in every bit, so a buffer the reply did not fill, or filled in part,
        // cannot pass for a full reply. For a set, the same 0x5A bytes are the payload looked for
        // on the wire.
        std::vector<char> buffer(size_t(area), '\x5A');
        // The reply is stored under the sub-command as it goes on the wire, which the table keeps
        // apart from the one the caller passes to command(). Storing it under the caller's number
        // would miss wherever the two differ.
        if (!size.isSet)
            printer.vendorStore().setGetData(uint16_t(command.commandClass),
                uint8_t(size.wireSubCommand), sim::Bytes(size_t(area), 0xA5));
        printer.journal().clear();
        EXPECT_EQ(
            channel.command(command.commandClass, command.subCommand, buffer.data(), area), 0);
        const std::vector<sim::Bytes> seen = requests();
        // Must stop the test on failure, since the lines below index seen[0] and cut it at byte
        // 11.
        ASSERT_EQ(seen.size(), 1u);
        ASSERT_EQ(seen[0].size(), size_t(size.requestSize));
        EXPECT_EQ(seen[0][10], size.wireSubCommand);
        EXPECT_EQ(printer.journal().entries().at(0).note, "");
        if (size.isSet) {
            EXPECT_EQ(
                sim::Bytes(seen[0].begin() + 11, seen[0].end()), sim::Bytes(size_t(area), 0x5A));
        } else {
            // The cast matters: where char is signed, 0xA5 is a negative value, and the expected
            // bytes must have the same type as the buffer to compare equal.
            EXPECT_EQ(buffer, std::vector<char>(size_t(area), char(0xA5)));
        }
    }
    channel.close();
}

TEST_F(SimulatedPrinter, SetAnswered200Returns200)
{
    // The arguments are command class, sub-command and the result to answer with. The printer's
    // result is handed through unchanged as the return value of the set, so callers can pass it
    // straight to getResultString().
    printer.faults().setResult(0x107, 1, 200);
    UIStruct_savetime savetime;
    savetime.sleeptime = 30;
    EXPECT_EQ(operations->setSavetime(&savetime), 200);
    EXPECT_EQ(UIDeviceManager::getResultString(200),
        QStringLiteral("ResStr_Operation_can_not_be_carried_out_due_to_machine_malfunction"));
    EXPECT_EQ(UIDeviceManager::getResultString(3), QStringLiteral("ResStr_Unsupported"));
    EXPECT_EQ(UIDeviceManager::getResultString(4),
        QStringLiteral("ResStr_The_machine_is_busy_please_try_later"));
    // A code without a text of its own gives an empty string, not a general error message.
    EXPECT_EQ(UIDeviceManager::getResultString(-6), QString());
}

TEST_F(SimulatedPrinter, SetNetOrderAndPauses)
{
    UIStruct_net network;
    // The mode is a set of bits choosing the parts to send: 1 is the wired address (105/1), 2 the
    // Wi-Fi address (106/33) and 4 the Wi-Fi settings (106/1). 7 sends all three, and the order on
    // the wire is 1, 4, 2, not the order of the bits.
    network.mode = 7;
    network.ipv4.mode = 1;
    network.ipv4.address = QStringLiteral("192.168.1.20");
    network.wifi.enable = true;
    network.wifi.ssid = QStringLiteral("Büro-Netz");
    network.wifi.password = QStringLiteral("Passwört");
    network.wifi_ipv4.address = QStringLiteral("10.0.0.9");
    EXPECT_EQ(operations->setNet(&network), 0);
    EXPECT_EQ(commands(), (std::vector<std::string> { "105/1", "106/1", "106/33" }));
    // Three commands leave two gaps, and each gap has its 3000 ms pause. The fixture records the
    // pauses, so they can be compared here without the wait that RealPauseBetweenCommands goes
    // through.
    EXPECT_EQ(pauses, (std::vector<Pause> { { 3000, 1 }, { 3000, 2 } }));
    ASSERT_EQ(requests().size(), 3u);
    // The address begins two bytes into the payload, most significant byte first: C0 A8 01 14 is
    // 192.168.1.20.
    EXPECT_EQ(hexOf(requests()[0], 11, 6), "00 01 C0 A8 01 14");
    // The network name goes out in UTF-8, the password in Latin-1.
    EXPECT_EQ(hexOf(requests()[1], 11 + 8, 10), "42 C3 BC 72 6F 2D 4E 65 74 7A");
    // The ö takes one byte (F6) in Latin-1, so the eight characters fill eight bytes and the ninth
    // byte read is the zero after them. In the name above, ü takes two bytes (C3 BC), so nine
    // characters fill ten.
    EXPECT_EQ(hexOf(requests()[1], 11 + 40, 9), "50 61 73 73 77 F6 72 74 00");

    // What the printer now holds comes back.
    pauses.clear();
    printer.journal().clear();
    UIStruct_net read;
    // The same bits choose what is read. A full read takes five commands against three for the
    // set, and has two pauses, so it does not pause in every gap as the set does.
    read.mode = 7;
    EXPECT_EQ(operations->getNet(&read), 0);
    EXPECT_EQ(
        commands(), (std::vector<std::string> { "105/0", "106/32", "106/0", "106/8", "106/7" }));
    EXPECT_EQ(pauses, (std::vector<Pause> { { 3000, 3 }, { 3000, 4 } }));
    EXPECT_EQ(read.ipv4.address, QStringLiteral("192.168.1.20"));
    EXPECT_EQ(read.wifi_ipv4.address, QStringLiteral("10.0.0.9"));
    EXPECT_EQ(read.wifi.ssid, QStringLiteral("Büro-Netz"));
    EXPECT_TRUE(read.wifi.enable);
    EXPECT_TRUE(read.wifi.isEnabled);

    pauses.clear();
    printer.journal().clear();
    // A single part needs a single command, and as pauses fall between commands there is none
    // here.
    network.mode = 2;
    EXPECT_EQ(operations->setNet(&network), 0);
    EXPECT_EQ(commands(), (std::vector<std::string> { "106/33" }));
    EXPECT_TRUE(pauses.empty());

    printer.journal().clear();
    // No bit chosen is an error, -1, and not an empty success; nothing reaches the printer.
    network.mode = 0;
    EXPECT_EQ(operations->setNet(&network), -1);
    EXPECT_TRUE(printer.journal().entries().empty());

    // A first failure stops the rest.
    printer.faults().setResult(0x105, 1, 4);
    network.mode = 7;
    EXPECT_EQ(operations->setNet(&network), 4);
    // Guards back(), which is undefined on an empty vector. The journal has been empty since the
    // call with mode 0, so a last command of 105/1 means that neither Wi-Fi command followed the
    // failed one.
    ASSERT_FALSE(commands().empty());
    EXPECT_EQ(commands().back(), "105/1");
}

// A printer fresh from the factory, as the demo and the screens meet it:
// its wired address comes by DHCP, its Wi-Fi is on and sees networks of each
// kind of encryption, and a network it keeps that is out of reach is still
// the one it reports.
TEST_F(SimulatedPrinter, FactoryFreshPrinterOffersTheNetworksInReach)
{
    UIStruct_net read;
    read.mode = 7;
    ASSERT_EQ(operations->getNet(&read), 0);
    EXPECT_EQ(read.ipv4.mode, 3) << "DHCP";
    EXPECT_TRUE(read.wifi.isEnabled);
    // Wi-Fi being on does not imply a chosen network: the name stays empty until one is set.
    EXPECT_EQ(read.wifi.ssid, QString());
    EXPECT_EQ(read.wifi.aplist,
        (QStringList {
            QStringLiteral("Office"), QStringLiteral("Workshop"), QStringLiteral("Guest") }));
    // Runs parallel to aplist, index by index: Office has 3, Workshop 1 and Guest 0.
    EXPECT_EQ(read.wifi.aplist_encryption, (QList<int> { 3, 1, 0 }));

    UIStruct_wifi attic;
    attic.enable = true;
    attic.ssid = QStringLiteral("Attic");
    attic.password = QStringLiteral("attic-secret");
    attic.encryption = 3;
    ASSERT_EQ(operations->setWifi(&attic), 0);
    UIStruct_wifi back;
    ASSERT_EQ(operations->getWifi(&back), 0);
    EXPECT_EQ(back.ssid, attic.ssid);
    EXPECT_EQ(back.password, attic.password);
    // The network in use and the list of networks in reach are independent. Setting Attic neither
    // adds it to the list nor takes one of the three others away.
    EXPECT_FALSE(back.aplist.contains(attic.ssid));
    EXPECT_EQ(back.aplist.size(), 3);
}

TEST_F(SimulatedPrinter, SettingsRoundTripThroughThePrintersState)
{
    UIStruct_ipv4 ipv4;
    ipv4.mode = 2;
    ipv4.address = QStringLiteral("192.168.7.40");
    ipv4.subnetMask = QStringLiteral("255.255.255.0");
    ipv4.gatewayAddress = QStringLiteral("192.168.7.1");
    ipv4.dns = QStringLiteral("::1"); // not IPv4: zero
    ipv4.dnsMode = true;
    ASSERT_EQ(operations->setIpv4(&ipv4), 0);
    UIStruct_ipv4 ipv4Back;
    ASSERT_EQ(operations->getIpv4(&ipv4Back), 0);
    EXPECT_EQ(ipv4Back.mode, 2);
    EXPECT_EQ(ipv4Back.address, ipv4.address);
    EXPECT_EQ(ipv4Back.subnetMask, ipv4.subnetMask);
    EXPECT_EQ(ipv4Back.gatewayAddress, ipv4.gatewayAddress);
    // An address that does not parse as IPv4 does not make the set fail: it returned 0 above, and
    // the field was sent as four zero bytes, which read back as 0.0.0.0.
    EXPECT_EQ(ipv4Back.dns, QStringLiteral("0.0.0.0"));

    UIStruct_wifi wifi;
    wifi.enable = true;
    // Chosen for its é, because setWifi() encodes the name differently from setNet(), which sends
    // UTF-8.
    wifi.ssid = QStringLiteral("Café");
    wifi.password = QStringLiteral("hunter22");
    wifi.encryption = 3;
    wifi.wepkeyid = 2;
    ASSERT_EQ(operations->setWifi(&wifi), 0);
    // The list is a row of 34-byte entries, ten in 340 bytes, with the name at the start and the
    // encryption in byte 33. Offset 68 is 2 × 34, the third entry; the second is left all zero.
    sim::Bytes aplist(340, 0);
    memcpy(aplist.data(), "first", 5);
    aplist[33] = 4;
    memcpy(aplist.data() + 68, "third", 5);
    aplist[68 + 33] = 1;
    printer.vendorStore().setGetData(0x106, 7, aplist);
    UIStruct_wifi wifiBack;
    ASSERT_EQ(operations->getWifi(&wifiBack), 0);
    EXPECT_TRUE(wifiBack.enable);
    // é goes out as the single byte E9. In UTF-8 that byte opens a three-byte sequence, and with
    // nothing to complete it the decoder yields one replacement character, U+FFFD, after "Caf".
    EXPECT_EQ(wifiBack.ssid,
        QStringLiteral("Caf\u00e9").left(3) + QChar(0xFFFD)); // Latin-1 sent, read as UTF-8
    EXPECT_EQ(wifiBack.password, wifi.password);
    EXPECT_EQ(wifiBack.encryption, 3);
    EXPECT_EQ(wifiBack.wepkeyid, 2);
    EXPECT_TRUE(wifiBack.isEnabled);
    // The empty second entry is skipped, not returned as an empty name, and its encryption is
    // skipped with it, so the two lists stay in step.
    EXPECT_EQ(wifiBack.aplist, (QStringList { QStringLiteral("first"), QStringLiteral("third") }));
    EXPECT_EQ(wifiBack.aplist_encryption, (QList<int> { 4, 1 }));

    UIStruct_softap softap;
    softap.enable = true;
    softap.ssid = QStringLiteral("panel-ap");
    softap.password = QStringLiteral("apsecret");
    ASSERT_EQ(operations->setSoftap(&softap), 0);
    // Looks at the printer's side, because the round trip below would not show which value the
    // first payload byte has on the wire.
    EXPECT_EQ(printer.vendorStore().lastSetPayload(0x106, 17)->at(0), 7);
    UIStruct_softap softapBack;
    ASSERT_EQ(operations->getSoftap(&softapBack), 0);
    EXPECT_TRUE(softapBack.enable);
    EXPECT_EQ(softapBack.ssid, softap.ssid);
    EXPECT_EQ(softapBack.password, softap.password);

    UIStruct_savetime savetime;
    savetime.sleeptime = 300; // low byte only, no range check
    ASSERT_EQ(operations->setSavetime(&savetime), 0);
    UIStruct_savetime savetimeBack;
    ASSERT_EQ(operations->getSavetime(&savetimeBack), 0);
    // 300 is 0x12C; the low byte 0x2C is 44.
    EXPECT_EQ(savetimeBack.sleeptime, 44);

    UIStruct_advanced_settings advanced;
    // Negative on purpose: both directions have to keep the sign, or -5 would come back as 251.
    advanced.leading_edge = -5;
    advanced.side_to_side = 7;
    advanced.image_density = -1;
    advanced.low_humidity_mode = 1;
    advanced.toner_stir_support = 1;
    ASSERT_EQ(operations->setAdvancedSettings(&advanced), 0);
    UIStruct_advanced_settings advancedBack;
    ASSERT_EQ(operations->getAdvancedSettings(&advancedBack), 0);
    EXPECT_EQ(advancedBack.leading_edge, -5);
    EXPECT_EQ(advancedBack.side_to_side, 7);
    EXPECT_EQ(advancedBack.image_density, -1);
    EXPECT_EQ(advancedBack.low_humidity_mode, 1);
    // Sent as 1 above yet 0 when read: this field does not survive the round trip, unlike the four
    // before it.
    EXPECT_EQ(advancedBack.toner_stir_support, 0);

    UIStruct_password password;
    password.password = QStringLiteral("Öffne-mich");
    ASSERT_EQ(operations->setPassword(&password), 0);
    // The password cannot be read back through the operations (getPassword() returns -6), so the
    // printer's store is compared directly. The field is 32 bytes: ten Latin-1 characters here,
    // then 22 zeros.
    sim::Bytes expected(32, 0);
    const QByteArray latin1 = password.password.toLatin1();
    std::copy(latin1.begin(), latin1.end(), expected.begin());
    EXPECT_EQ(printer.vendorStore().password(), expected);
}

// A name or password the printer's character set (Latin-1) cannot carry, or
// one longer than its field on the printer (it would arrive cut short), is
// refused before the channel opens, with a result whose text says why.
TEST_F(SimulatedPrinter, TextsThePrinterCannotTakeAreRefusedBeforeTheChannelOpens)
{
    const QString cyrillic = QStringLiteral("пароль");
    // Exactly fills the 64-byte password field. The cases below add to it to overrun the field by
    // one character (65) or by six (70); the names and the device password use 33 characters
    // against a field of 32.
    const QString sixtyFour(64, QLatin1Char('p'));
    UIStruct_wifi wifiPassword;
    wifiPassword.password = cyrillic;
    UIStruct_wifi wifiName;
    wifiName.ssid = cyrillic;
    UIStruct_softap softapName;
    softapName.ssid = cyrillic;
    UIStruct_softap softapPassword;
    softapPassword.password = cyrillic;
    UIStruct_password password;
    password.password = cyrillic;
    UIStruct_net network;
    // 5 is the wired part (1) plus the Wi-Fi settings (4). The wired part goes first on the wire,
    // so this catches a check made too late, after the wired address has already been changed.
    network.mode = 5;
    network.wifi.password = cyrillic;
    UIStruct_net longNetwork;
    longNetwork.mode = 5;
    longNetwork.wifi.ssid = QStringLiteral("home");
    longNetwork.wifi.password = sixtyFour + QStringLiteral("789012");
    UIStruct_wifi longWifiName;
    longWifiName.ssid = QString(33, QLatin1Char('n'));
    UIStruct_softap longSoftapPassword;
    longSoftapPassword.password = sixtyFour + QLatin1Char('x');
    UIStruct_password longPassword;
    longPassword.password = QString(33, QLatin1Char('d'));
    const int outsideLatin1 = UIDeviceManager::TextNotSendable;
    const int tooLong = UIDeviceManager::TextTooLong;
    struct Case
    {
        const char *what;
        std::function<int()> call;
        int refusal;
    } cases[] = {
        { "Wi-Fi password", [&] { return operations->setWifi(&wifiPassword); }, outsideLatin1 },
        { "Wi-Fi name", [&] { return operations->setWifi(&wifiName); }, outsideLatin1 },
        { "access-point name", [&] { return operations->setSoftap(&softapName); }, outsideLatin1 },
        { "access-point password", [&] { return operations->setSoftap(&softapPassword); },
            outsideLatin1 },
        { "device password", [&] { return operations->setPassword(&password); }, outsideLatin1 },
        { "device password check", [&] { return operations->checkPassword(&password); },
            outsideLatin1 },
        { "Wi-Fi password of the network settings", [&] { return operations->setNet(&network); },
            outsideLatin1 },
        { "70-character Wi-Fi password of the network settings",
            [&] { return operations->setNet(&longNetwork); }, tooLong },
        { "33-character Wi-Fi name", [&] { return operations->setWifi(&longWifiName); }, tooLong },
        { "65-character access-point password",
            [&] { return operations->setSoftap(&longSoftapPassword); }, tooLong },
        { "33-character device password", [&] { return operations->setPassword(&longPassword); },
            tooLong },
    };
    // A baseline, so the check holds whatever was opened before this point.
    const int opensBefore = net->opens;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), c.refusal);
    }
    EXPECT_EQ(net->opens, opensBefore);
    EXPECT_TRUE(requests().empty()) << "not even the wired part of a network save";
    EXPECT_EQ(UIDeviceManager::getResultString(outsideLatin1),
        QStringLiteral("ResStr_Text_has_characters_the_printer_cannot_take"));
    EXPECT_EQ(UIDeviceManager::getResultString(tooLong),
        QStringLiteral("ResStr_Text_too_long_for_the_printer"));

    // The same texts in Latin-1 go out.
    wifiPassword.password = QStringLiteral("Passwört");
    EXPECT_EQ(operations->setWifi(&wifiPassword), 0);
    // Also shows that the counter does move when a text is accepted, which gives the unchanged
    // count above its meaning.
    EXPECT_EQ(net->opens, opensBefore + 1);

    // A password that fills its field exactly goes out whole.
    printer.journal().clear();
    // Mode 4 sends the Wi-Fi settings alone, so a single request is expected.
    longNetwork.mode = 4;
    longNetwork.wifi.password = sixtyFour;
    ASSERT_EQ(operations->setNet(&longNetwork), 0);
    const std::vector<sim::Bytes> seen = requests();
    ASSERT_EQ(seen.size(), 1u);
    // The Wi-Fi block follows the 11-byte header; the password at offset 40.
    ASSERT_GE(seen[0].size(), size_t(11 + 104));
    // Bytes 40 to 103 of the block are the 64-byte password field. It is full to the last byte,
    // with no terminating zero inside it.
    EXPECT_EQ(
        sim::Bytes(seen[0].begin() + 11 + 40, seen[0].begin() + 11 + 104), sim::Bytes(64, 'p'));
}

TEST_F(SimulatedPrinter, PasswordReadAndCheckAreNotInTheTable)
{
    UIStruct_password password;
    password.password = QStringLiteral("keep");
    // On this failure the caller's text is left as it was, unlike getSavetime(), which overwrites
    // its struct even when the read fails.
    EXPECT_EQ(operations->getPassword(&password), -6);
    EXPECT_EQ(password.password, QStringLiteral("keep"));
    // Here the text can be sent, so the result is that of the missing command. With a text outside
    // Latin-1 the same call returns TextNotSendable, so the text check comes first.
    EXPECT_EQ(operations->checkPassword(&password), -6);
    EXPECT_TRUE(requests().empty());
    EXPECT_EQ(UIDeviceManager::getResultString(-6), QString());
}

TEST_F(SimulatedPrinter, CopyClamps)
{
    UIStruct_copySettings copy;
    // Out-of-range values are pulled to the nearest limit and still sent, with result 0. In the
    // payloads below 0 copies become 01 and 150 become 63 hex, 99. The percentage is little-endian
    // at payload offset 8: 10 becomes 19 hex, 25, and 500 becomes 90 01, which is 0x190 or 400.
    copy.copies = 0;
    copy.percent = 10;
    copy.darkness = 100;
    EXPECT_EQ(operations->copy(&copy), 0);
    copy.copies = 150;
    copy.percent = 500;
    EXPECT_EQ(operations->copy(&copy), 0);
    const std::vector<sim::Bytes> sent = requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(hexOf(sent[0], 0, 23),
        "4D 3C 2B 1A 09 01 83 00 13 01 01 05 01 00 00 00 00 00 00 19 00 00 00");
    EXPECT_EQ(hexOf(sent[1], 11, 12), "05 63 00 00 00 00 00 00 90 01 00 00");
}

TEST_P(OnBothTransports, MaintenanceCommands)
{
    struct Case
    {
        const char *method;
        std::function<int(UIDeviceManager &)> call;
        // The whole request in hex. Bytes 4 and 5 are the command class, low byte first (07 01 is
        // 0x107). Bytes 6 and 7 count what follows them: 3 for a bare header, 4 with one byte of
        // payload.
        const char *request;
        // What the simulated printer is told to answer; expected is what the method then returns.
        // They differ for get_job_auto_cancel, whose lambda returns the value read.
        int printerResult;
        int expected;
    } cases[] = {
        { "reset_toner", [](UIDeviceManager &m) { return m.reset_toner(); },
            "4D 3C 2B 1A 07 01 04 00 13 01 19 00", 0, 0 },
        { "reset_drum", [](UIDeviceManager &m) { return m.reset_drum(); },
            "4D 3C 2B 1A 07 01 04 00 13 01 1A 00", 4, 4 },
        { "reset_fusingsc", [](UIDeviceManager &m) { return m.reset_fusingsc(); },
            "4D 3C 2B 1A 07 01 04 00 13 01 0B 00", 3, 3 },
        { "clear_opc", [](UIDeviceManager &m) { return m.clear_opc(); },
            "4D 3C 2B 1A 07 01 03 00 13 01 3B", 0, 0 },
        { "clear_print_memory", [](UIDeviceManager &m) { return m.clear_print_memory(); },
            "4D 3C 2B 1A 07 01 03 00 13 01 3C", 200, 200 },
        { "factory_reset", [](UIDeviceManager &m) { return m.factory_reset(); },
            "4D 3C 2B 1A 07 01 03 00 13 01 2C", 0, 0 },
        { "accept_toner_recovery", [](UIDeviceManager &m) { return m.accept_toner_recovery(); },
            "4D 3C 2B 1A 07 01 04 00 13 01 B7 00", 0, 0 },
        { "cancel_toner_recovery", [](UIDeviceManager &m) { return m.cancel_toner_recovery(); },
            "4D 3C 2B 1A 07 01 04 00 13 01 B7 01", 0, 0 },
        { "toner_stir_set", [](UIDeviceManager &m) { return m.toner_stir_set(); },
            "4D 3C 2B 1A 07 01 04 00 13 01 B8 01", 1, 1 },
        { "get_job_auto_cancel",
            [](UIDeviceManager &m) {
                int v = -1;
                const int rc = m.get_job_auto_cancel(&v);
                // The value stands in for the return code here, so a failed call is mapped to
                // -100, which cannot be mistaken for a value that was read.
                return rc == 0 ? v : -100;
            },
            "4D 3C 2B 1A 07 01 03 00 13 01 39", 0, 255 },
        { "set_job_auto_cancel 256",
            [](UIDeviceManager &m) {
                // One more than a byte holds: 0x100 is cut to its low byte, so the request ends in
                // 00.
                int v = 256;
                return m.set_job_auto_cancel(&v);
            },
            "4D 3C 2B 1A 07 01 04 00 13 01 3A 00", 0, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.method);
        // 57 is 0x39, the sub-command of get_job_auto_cancel. FF must be read as unsigned: 255,
        // not the -1 the variable starts with.
        printer.vendorStore().setGetData(0x107, 57, { 0xFF });
        printer.journal().clear();
        // Byte 10 of the request is the sub-command.
        const int sub = std::stoi(std::string(c.request).substr(30, 2), nullptr, 16);
        // Each byte of the request text takes three characters, so byte 10 starts at 10 × 3 = 30;
        // for reset_toner that is "19", or 25. The result must be in place before the call.
        printer.faults().setResult(0x107, uint8_t(sub), uint8_t(c.printerResult));
        EXPECT_EQ(c.call(*operations), c.expected);
        ASSERT_EQ(requests().size(), 1u);
        EXPECT_EQ(hexOf(requests()[0]), c.request);
    }

    // Without a printer nothing is sent.
    UIDeviceManager unselected(nullptr, std::make_unique<SimNetManager>(shortWaits()));
    printer.journal().clear();
    int value = 1;
    // setDevice() was not called on this manager, so commands with and without a value both return
    // -1 before anything is sent.
    EXPECT_EQ(unselected.reset_toner(), -1);
    EXPECT_EQ(unselected.set_job_auto_cancel(&value), -1);
    EXPECT_EQ(unselected.factory_reset(), -1);
    EXPECT_TRUE(requests().empty());
}

TEST_F(SimulatedPrinter, CountersResetInThePrinter)
{
    using Counter = sim::VendorStore::Counter;
    printer.vendorStore().setCounter(Counter::TonerPages, 1234);
    // A control value: reset_toner() must leave it alone, and reset_drum() must bring it to zero.
    printer.vendorStore().setCounter(Counter::DrumPages, 99);
    TonerInfo_struct info;
    ASSERT_EQ(operations->getTonerInfo(&info), 0);
    EXPECT_EQ(info.pageNumber, 1234);
    EXPECT_EQ(info.first, QStringLiteral("SIMTONER"));
    EXPECT_EQ(info.second, QStringLiteral("SIM-2ND"));
    ASSERT_EQ(operations->reset_toner(), 0);
    // Reads into the same struct, so the 1234 from the first read has to be overwritten with the
    // 0.
    ASSERT_EQ(operations->getTonerInfo(&info), 0);
    EXPECT_EQ(info.pageNumber, 0);
    EXPECT_EQ(printer.vendorStore().counter(Counter::DrumPages), 99);
    ASSERT_EQ(operations->reset_drum(), 0);
    EXPECT_EQ(printer.vendorStore().counter(Counter::DrumPages), 0);
}

TEST_F(SimulatedPrinter, CommonSettings)
{
    // The model name is built from this text, not from a command: MFG and MDL joined by a space.
    net->deviceId = "MFG:Acme;CMD:PCL;MDL:P100;CLS:PRINTER;";
    printer.vendorStore().setGetData(0x107, 0, { 30 });
    // A global that may hold a value from elsewhere. Zeroed first, so that the 1 below is known to
    // come from getCommonSettings().
    gbTonerStirSupport = 0;
    UIStruct_commonSettings settings;
    EXPECT_EQ(operations->getCommonSettings(&settings), 0);
    EXPECT_EQ(settings.model_name, QStringLiteral("Acme P100"));
    EXPECT_EQ(settings.serial_no, QStringLiteral("SIM0000001"));
    EXPECT_EQ(settings.firmware_version, QStringLiteral("V1.00.SIM"));
    EXPECT_EQ(settings.sleeptime, 30);
    EXPECT_EQ(settings.place, 1);
    EXPECT_EQ(gbTonerStirSupport, 1);
    EXPECT_EQ(commands(), (std::vector<std::string> { "107/4", "107/0" }));
    EXPECT_EQ(pauses, (std::vector<Pause> { { 3000, 1 } }));
    EXPECT_EQ(operations->setCommonSettings(&settings), 0);

    // A channel that does not open: the open's result, the fall-back sleep
    // time, and the model still from the device id.
    printer.stop();
    UIStruct_commonSettings offline;
    // Filled beforehand to show that a failed read clears the serial number and does not leave an
    // old one standing.
    offline.serial_no = QStringLiteral("stale");
    EXPECT_EQ(operations->getCommonSettings(&offline), -1);
    EXPECT_EQ(offline.sleeptime, 1);
    EXPECT_EQ(offline.place, 1);
    EXPECT_EQ(offline.serial_no, QString());
    EXPECT_EQ(offline.model_name, QStringLiteral("Acme P100"));
}

TEST_F(SimulatedPrinter, SilentPrinterFailsAfterOneReadWait)
{
    printer.faults().setSilent(0x107, 0);
    UIStruct_savetime savetime;
    // A value that must not survive: after the failed read it is 0, so callers have to look at the
    // result before they use the struct.
    savetime.sleeptime = 77;
    EXPECT_EQ(operations->getSavetime(&savetime), -1);
    EXPECT_EQ(savetime.sleeptime, 0); // filled from the zeroed buffer
    // The command is sent once and not repeated when no answer comes.
    EXPECT_EQ(requests().size(), 1u);
    EXPECT_EQ(operations->GetUSBNetStatus(), 101);
    EXPECT_EQ(operations->getScanResultString(5),
        QStringLiteral("ResStr_The_machine_is_busy_please_try_later"));

    // A printer that hangs up answers -1 the same way.
    printer.faults().clear();
    printer.faults().setCloseConnection(0x107, 2);
    UIStruct_advanced_settings advanced;
    EXPECT_EQ(operations->getAdvancedSettings(&advanced), -1);
}

TEST_F(SimulatedPrinter, PasswordsAreNeverLogged)
{
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    const QString secret = QStringLiteral("s3cr3t-Wort");
    UIStruct_wifi wifi;
    wifi.ssid = QStringLiteral("net");
    wifi.password = secret;
    // The results of these calls do not matter here. What counts is that the secret passes through
    // each operation that takes a password, including the check that ends in -6.
    operations->setWifi(&wifi);
    UIStruct_wifi wifiBack;
    operations->getWifi(&wifiBack);
    UIStruct_softap softap;
    softap.password = secret;
    operations->setSoftap(&softap);
    UIStruct_password password;
    password.password = secret;
    operations->setPassword(&password);
    operations->checkPassword(&password);
    UIStruct_net network;
    network.mode = 4;
    network.wifi.password = secret;
    operations->setNet(&network);
    // Provokes a message whose text is known, to prove that messages were being caught.
    operations->setWifi(nullptr);
    // Put back before the checks, so later messages go where they went before.
    qInstallMessageHandler(previous);
    // Shows that the secret really reached the printer and came back, so its absence from the log
    // means something.
    EXPECT_EQ(wifiBack.password, secret);
    // These two expected messages keep the loop below from passing on an empty log.
    EXPECT_TRUE(
        logged.contains(QStringLiteral("[UIDeviceManager][setSoftap] passTemp was nullpointer")));
    EXPECT_TRUE(
        logged.contains(QStringLiteral("[UIDeviceManager][setWifi] settings was nullpointer")));
    for (const QString &line : logged)
        EXPECT_FALSE(line.contains(secret)) << line.toStdString();
}

// The one run that really waits: 3 s between the commands of one operation,
// as the printer's journal saw them arrive.
TEST_F(SimulatedPrinter, RealPauseBetweenCommands)
{
    // A manager of its own, in place of the fixture's, which records its pauses. shortWaits() does
    // not shorten the pause between commands, as the last check shows.
    UIDeviceManager realTime(nullptr, std::make_unique<SimNetManager>(shortWaits()));
    realTime.setDevice(&device);
    UIStruct_net network;
    // 3 is the wired address (1) plus the Wi-Fi address (2): two commands, the fewest that have a
    // pause between them.
    network.mode = 3;
    network.ipv4.address = QStringLiteral("127.0.0.5");
    ASSERT_EQ(realTime.setNet(&network), 0);
    const std::vector<sim::JournalEntry> entries = printer.journal().entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_GE(entries[1].time - entries[0].time, std::chrono::milliseconds(3000));
}

// The prefix is left empty, so the test names begin with OnBothTransports and end in /Network or
// /Usb.
INSTANTIATE_TEST_SUITE_P(, OnBothTransports, ::testing::Values(Transport::Network, Transport::Usb),
    [](const ::testing::TestParamInfo<Transport> &param) {
        return param.param == Transport::Usb ? "Usb" : "Network";
    });
