#include "vendor/LShell.h"

#include "DeviceIO.h"
#include "DeviceManager.h"
#include "vendor/VendorCommandTable.h"
#include "vendor/VendorPacket.h"
#include "vendor/VendorStreamReader.h"

#include <QDebug>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int maxReads = 20;
constexpr int vendorPort = 9100;

// A packet of another exchange: late, or nobody asked for it.
void logDroppedPacket(const std::vector<uint8_t> &packet)
{
    qDebug() << "[LShell] dropped a packet of class" << Qt::hex
             << VendorPacket::commandClass(packet.data()) << "sub-command"
             << (packet.size() > size_t(VendorPacket::resultOffset)
                        ? int(packet[VendorPacket::resultOffset])
                        : -1)
             << Qt::dec << "length" << packet.size();
}

} // namespace

LShell::LShell(DeviceIOManager *deviceManager, PauseFunction pause)
    : m_deviceManager(deviceManager)
    , m_pause(std::move(pause))
{ }

int LShell::open(Printer_struct *printer)
{
    if (!printer) {
        qDebug() << "[LShell][open] printer was nullpointer";
        return -1;
    }
    if (!m_deviceManager) {
        qDebug() << "[LShell][open] device_manager was nullpointer";
        return -1;
    }
    m_device = m_deviceManager->getDevice(printer);
    m_lastExchangeFailed = false;
    if (!m_device)
        return -1;
    // Port 9100 on the network; on USB the default interface.
    const int rc
        = m_device->open(printer, m_device->getDeviceType() == DeviceKindNetwork ? vendorPort : -1);
    if (rc == 0)
        clear_input(m_device);
    return rc;
}

int LShell::close()
{
    m_lastExchangeFailed = false;
    return m_device ? m_device->close() : -1;
}

int LShell::clear_input(DeviceIO *device)
{
    if (!device)
        return -1;
    const int kind = device->getDeviceType();
    if (kind == DeviceKindNetwork)
        return 0;
    if (kind == DeviceKindNone)
        return -1;
    // A USB printer may still hold the reply of an earlier, abandoned exchange.
    char scratch[1460];
    device->read(scratch, sizeof scratch);
    return 0;
}

int LShell::command(int commandClass, int subCommand, char *buffer, int length)
{
    VendorCommandSize size;
    if (m_device && VendorCommandTable::find(commandClass, subCommand, &size) && size.isSet)
        return exchange(commandClass, subCommand, buffer, nullptr, length);
    return exchange(commandClass, subCommand, nullptr, buffer, length);
}

int LShell::exchange(int commandClass, int subCommand, const char *payload, char *data, int length)
{
    if (!m_device)
        return -3;
    VendorCommandSize size;
    if (!VendorCommandTable::find(commandClass, subCommand, &size))
        return -6;
    // The caller's length must fit the command's area: anything else would
    // read or write past a buffer sized for this command.
    if (length < 0 || length > size.area())
        return -1;

    std::vector<uint8_t> request(size_t(size.requestSize), 0);
    VendorPacket::writeHeader(request.data(), commandClass, size.requestSize, size.wireSubCommand);
    if (size.isSet && payload)
        memcpy(request.data() + VendorPacket::headerSize, payload, size_t(length));

    std::vector<uint8_t> reply(size_t(size.replySize), 0);
    m_replyCarriesSubCommand = !size.isSet;
    const int rc = transfer(reinterpret_cast<const char *>(request.data()), size.requestSize,
        reinterpret_cast<char *>(reply.data()), size.replySize);
    m_replyCarriesSubCommand = false;
    if (rc != 0 || !VendorPacket::hasMagic(reply.data()))
        return -1;
    if (size.isSet)
        return reply[VendorPacket::resultOffset];
    if (data)
        memcpy(data, reply.data() + VendorPacket::headerSize, size_t(length));
    return 0;
}

// After an exchange that failed, the printer may still answer it: late, or
// with the rest of a reply it had begun. Those bytes must never be read as
// the answer to the next request, so the next exchange starts on a fresh
// connection (on USB, where there is none to drop, the printer is drained
// once, as after an open).
int LShell::transfer(const char *request, int requestLength, char *reply, int replyLength)
{
    if (!m_device)
        return -1;
    if (m_lastExchangeFailed) {
        if (m_device->getDeviceType() == DeviceKindNetwork) {
            m_device->close();
            if (m_device->open(vendorPort) != 0)
                return -1;
        } else {
            clear_input(m_device);
        }
        m_lastExchangeFailed = false;
    }
    m_device->beginExchange();
    const int rc = exchangeOnce(request, requestLength, reply, replyLength);
    m_device->endExchange();
    m_lastExchangeFailed = rc != 0;
    return rc;
}

int LShell::exchangeOnce(const char *request, int requestLength, char *reply, int replyLength)
{
    const int kind = m_device->getDeviceType();
    const int written = m_device->write(request, requestLength);
    if (written < 1)
        m_pause(300);
    // The printer needs time to act on a USB request before it can answer.
    if (kind == DeviceKindUsb)
        m_pause(2000);
    if (written != requestLength && kind != DeviceKindUsb)
        return -1;

    const auto *asked = reinterpret_cast<const uint8_t *>(request);
    const bool isSet = !m_replyCarriesSubCommand;
    const auto isOurReply = [&](const std::vector<uint8_t> &packet) {
        return int(packet.size()) == replyLength
            && VendorPacket::frameSize(packet.data()) == replyLength
            && requestLength >= VendorPacket::headerSize
            && VendorPacket::answers(packet.data(), asked, isSet);
    };

    // On the network the replies come as one byte stream, which the
    // reader cuts into packets (past any noise before a packet's magic), so
    // that a packet of another length never shifts the reply behind it.
    if (kind == DeviceKindNetwork) {
        VendorStreamReader stream(m_device, replyLength);
        std::vector<uint8_t> packet;
        for (int attempt = 0; attempt < maxReads; ++attempt) {
            // A failed read means a whole read wait passed (or the printer
            // closed): it will not answer the next one either.
            if (!stream.next(&packet))
                return -1;
            if (isOurReply(packet)) {
                memcpy(reply, packet.data(), size_t(replyLength));
                return 0;
            }
            logDroppedPacket(packet);
        }
        return -1;
    }

    // A USB read is one control transfer: one packet, read from its start.
    std::vector<uint8_t> packet(static_cast<size_t>(replyLength));
    for (int attempt = 0; attempt < maxReads; ++attempt) {
        const int got = m_device->read(reinterpret_cast<char *>(packet.data()), replyLength);
        if (got == replyLength && VendorPacket::hasMagic(packet.data())) {
            if (isOurReply(packet)) {
                memcpy(reply, packet.data(), size_t(replyLength));
                return 0;
            }
            logDroppedPacket(packet);
            continue;
        }
        if (kind == DeviceKindUsb)
            m_pause(250);
        else if (m_device->getDeviceLinkStatus() == LinkReadTimedOut)
            return -1;
    }
    return -1;
}

int LShell::sendByte(int commandClass, int subCommand, char value)
{
    return exchange(commandClass, subCommand, &value, nullptr, 1);
}

// The caller's IPv4 block holds each address as a 32-bit number, least
// significant byte first; on the wire an address is in network order.
// Block: [0] 0, [1] mode, [2..5] address, [6..9] mask, [10..13] gateway,
// [14] dns mode, [15..18] dns. The swap is made in a copy, so the caller's
// block is left as it was and a retried call sends the same bytes.
int LShell::setIpv4Block(int commandClass, int subCommand, const char *block19, const char *method)
{
    if (!block19) {
        qDebug().noquote()
            << QStringLiteral("[LShell][%1] para was nullpointer").arg(QLatin1String(method));
        return -1;
    }
    char wire[19];
    memcpy(wire, block19, sizeof wire);
    for (int offset : { 2, 6, 10, 15 })
        std::reverse(wire + offset, wire + offset + 4);
    return exchange(commandClass, subCommand, wire, nullptr, sizeof wire);
}

int LShell::ipv4_get(char *block19)
{
    return exchange(WiredNetworkClass, 0, nullptr, block19, 19);
}
int LShell::ipv4_set(const char *block19)
{
    return setIpv4Block(WiredNetworkClass, 1, block19, "ipv4_set");
}
int LShell::wifi_get(char *block180)
{
    return exchange(WirelessClass, 0, nullptr, block180, 180);
}
int LShell::wifi_set(const char *block180)
{
    return exchange(WirelessClass, 1, block180, nullptr, 180);
}
int LShell::wifi_aplist_get(char *block340)
{
    return exchange(WirelessClass, 7, nullptr, block340, 340);
}
int LShell::wifi_state_get(char *state1)
{
    return exchange(WirelessClass, 8, nullptr, state1, 1);
}
int LShell::softap_get(char *block104)
{
    return exchange(WirelessClass, 16, nullptr, block104, 104);
}
int LShell::softap_set(const char *block104)
{
    return exchange(WirelessClass, 17, block104, nullptr, 104);
}
int LShell::wifi_ipv4_get(char *block19)
{
    return exchange(WirelessClass, 32, nullptr, block19, 19);
}
int LShell::wifi_ipv4_set(const char *block19)
{
    return setIpv4Block(WirelessClass, 33, block19, "wifi_ipv4_set");
}
int LShell::savetime_get(char *byte1)
{
    return exchange(MachineClass, 0, nullptr, byte1, 1);
}
int LShell::savetime_set(const char *byte1)
{
    return exchange(MachineClass, 1, byte1, nullptr, 1);
}
int LShell::advanced_get(char *block6)
{
    return exchange(MachineClass, 2, nullptr, block6, 6);
}
int LShell::advanced_set(const char *block6)
{
    return exchange(MachineClass, 3, block6, nullptr, 6);
}
int LShell::machine_info_get(char *block480)
{
    return exchange(MachineClass, 4, nullptr, block480, 480);
}
int LShell::password_set(const char *block32)
{
    return exchange(MachineClass, 6, block32, nullptr, 32);
}
// The printer offers no password read or check: both end at the size table.
int LShell::password_get(char *block32)
{
    return exchange(MachineClass, 7, nullptr, block32, 32);
}
int LShell::password_check(const char *block32)
{
    return exchange(MachineClass, 8, block32, nullptr, 32);
}
int LShell::fusingsc_reset()
{
    return sendByte(MachineClass, 11, 0);
}
int LShell::toner_info_get(char *block40)
{
    return exchange(MachineClass, 16, nullptr, block40, 40);
}
int LShell::toner_reset()
{
    return sendByte(MachineClass, 25, 0);
}
int LShell::drum_reset()
{
    return sendByte(MachineClass, 26, 0);
}
int LShell::factory_reset()
{
    return exchange(MachineClass, 44, nullptr, nullptr, 0);
}
int LShell::job_auto_cancel_get(char *byte1)
{
    return exchange(MachineClass, 57, nullptr, byte1, 1);
}
int LShell::job_auto_cancel_set(const char *byte1)
{
    return exchange(MachineClass, 58, byte1, nullptr, 1);
}
int LShell::opc_clear()
{
    return exchange(MachineClass, 59, nullptr, nullptr, 0);
}
int LShell::memory_clear()
{
    return exchange(MachineClass, 60, nullptr, nullptr, 0);
}
int LShell::toner_recovery_accept()
{
    return sendByte(MachineClass, 183, 0);
}
int LShell::toner_recovery_cancel()
{
    return sendByte(MachineClass, 183, 1);
}
int LShell::toner_stir_set()
{
    return sendByte(MachineClass, 184, 1);
}
int LShell::copy_set(const char *block12)
{
    return exchange(CopyClass, 1, block12, nullptr, 12);
}

int LShell::copy_get(char *block12)
{
    return exchange(CopyClass, 0, nullptr, block12, 12);
}
int LShell::cmd105_2_get(char *block342)
{
    return exchange(WiredNetworkClass, 2, nullptr, block342, 342);
}
int LShell::cmd105_3_set(const char *block342)
{
    return exchange(WiredNetworkClass, 3, block342, nullptr, 342);
}
int LShell::cmd107_14_get(char *byte1)
{
    return exchange(MachineClass, 14, nullptr, byte1, 1);
}
int LShell::cmd107_15_set(const char *byte1)
{
    return exchange(MachineClass, 15, byte1, nullptr, 1);
}
int LShell::cmd107_17_get(char *byte1)
{
    return exchange(MachineClass, 17, nullptr, byte1, 1);
}
int LShell::cmd107_18_set(const char *byte1)
{
    return exchange(MachineClass, 18, byte1, nullptr, 1);
}
int LShell::cmd107_12_set(const char *byte1)
{
    return exchange(MachineClass, 12, byte1, nullptr, 1);
}
int LShell::cmd107_13_set()
{
    return exchange(MachineClass, 13, nullptr, nullptr, 0);
}
int LShell::cmd107_43_get(char *block32)
{
    return exchange(MachineClass, 43, nullptr, block32, 32);
}
int LShell::cmd107_48_set()
{
    return sendByte(MachineClass, 48, 1);
}
int LShell::cmd107_66_get(char *block28)
{
    return exchange(MachineClass, 66, nullptr, block28, 28);
}
int LShell::cmd107_69_get(char *block144)
{
    return exchange(MachineClass, 69, nullptr, block144, 144);
}
int LShell::cmd107_69_get_short(char *block40)
{
    return exchange(MachineClass, 69, nullptr, block40, 40);
}

// The copy settings the printer starts from: darkness code 3, 1 copy,
// paper code 1, 100 percent (64 00), everything else 0.
int LShell::copy_get_defaultPara(char *block12)
{
    if (!block12) {
        qDebug() << "[LShell][copy_get_defaultPara] p was nullpointer";
        return -1;
    }
    static const unsigned char defaults[12]
        = { 0x03, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00 };
    memcpy(block12, defaults, sizeof defaults);
    return 0;
}
