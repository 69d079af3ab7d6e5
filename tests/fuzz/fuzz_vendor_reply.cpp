// What a printer sends back on the vendor channel, read by every get (and
// a set) of the panel, and the settings blocks decoded from what the gets
// hand over. The input is the byte stream the printer sends: each read of
// the channel takes the next bytes of it, as many as it asks for and as
// are left. The first byte chooses the transport kind (the network or USB).

#include "DeviceIO.h"
#include "DeviceManager.h"
#include "UIStruct.h"
#include "vendor/LShell.h"
#include "vendor/SettingsBlocks.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// A printer that answers every request with the next bytes of the input.
class StreamDevice : public DeviceIO
{
public:
    using DeviceIO::getDeviceAddress;
    using DeviceIO::getDeviceId;
    using DeviceIO::isConnected;
    using DeviceIO::open;
    using DeviceIO::resolve;

    StreamDevice(int kind, const uint8_t *data, size_t size)
        : m_kind(kind)
        , m_data(data)
        , m_left(size)
    { }

    int getDeviceType() override { return m_kind; }
    int close() override { return 0; }
    int write(const char *, int len) override { return len; }
    int read(char *buf, int len) override
    {
        if (m_left == 0 || len <= 0) {
            m_link = 101;
            return -1;
        }
        const size_t count = std::min(m_left, size_t(len));
        std::memcpy(buf, m_data, count);
        m_data += count;
        m_left -= count;
        m_link = 0;
        return int(count);
    }
    int getDeviceId_without_open(char *, int) override { return -1; }
    int write_bulk(const char *buf, int len) override { return write(buf, len); }
    int read_bulk(char *buf, int len) override { return read(buf, len); }
    int open(int) override { return 0; }
    int resolve(const char *deviceUri) override { return setUri(deviceUri); }
    bool isConnected() override { return true; }
    int getDeviceId(char *, int) override { return -1; }
    const char *getDeviceAddress() override { return ""; }
    int getDeviceLinkStatus() override { return m_link; }

private:
    int m_kind;
    const uint8_t *m_data;
    size_t m_left;
    int m_link = 0;
};

class OneDevice : public DeviceIOManager
{
public:
    explicit OneDevice(DeviceIO *device)
        : m_device(device)
    { }
    DeviceIO *getDevice(Printer_struct *) override { return m_device; }

private:
    DeviceIO *m_device;
};

// A get into an exactly sized heap block, so a write past what the
// operation promises is a sanitizer report.
std::vector<char> get(int size, const std::function<int(char *)> &operation)
{
    std::vector<char> block(size_t(size), '\0');
    operation(block.data());
    return block;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 65536)
        return 0;
    StreamDevice device(data[0] & 1 ? 1 : 2, data + 1, size - 1);
    OneDevice devices(&device);
    LShell shell(&devices, [](int) {});
    Printer_struct printer {};
    std::snprintf(printer.deviceUri, sizeof printer.deviceUri, "%s",
        data[0] & 1 ? "usb://NORVEL/Tessiro%20M3" : "socket://127.0.0.5");
    if (shell.open(&printer) != 0)
        return 0;

    UIStruct_ipv4 ipv4;
    SettingsBlocks::decodeIpv4(
        get(SettingsBlocks::ipv4Size, [&](char *b) { return shell.ipv4_get(b); }).data(), &ipv4);
    SettingsBlocks::decodeIpv4(
        get(SettingsBlocks::ipv4Size, [&](char *b) { return shell.wifi_ipv4_get(b); }).data(),
        &ipv4);
    UIStruct_wifi wifi;
    SettingsBlocks::decodeWifi(
        get(SettingsBlocks::wifiSize, [&](char *b) { return shell.wifi_get(b); }).data(), &wifi);
    SettingsBlocks::decodeApList(
        get(SettingsBlocks::apListSize, [&](char *b) { return shell.wifi_aplist_get(b); }).data(),
        &wifi);
    get(1, [&](char *b) { return shell.wifi_state_get(b); });
    UIStruct_softap softap;
    SettingsBlocks::decodeSoftap(
        get(SettingsBlocks::softapSize, [&](char *b) { return shell.softap_get(b); }).data(),
        &softap);
    get(1, [&](char *b) { return shell.savetime_get(b); });
    UIStruct_advanced_settings advanced;
    SettingsBlocks::decodeAdvanced(
        get(SettingsBlocks::advancedSize, [&](char *b) { return shell.advanced_get(b); }).data(),
        &advanced);
    const std::vector<char> machine
        = get(SettingsBlocks::machineInfoSize, [&](char *b) { return shell.machine_info_get(b); });
    SettingsBlocks::serialNumber(machine.data());
    SettingsBlocks::firmwareVersion(machine.data());
    SettingsBlocks::tonerStirSupport(machine.data());
    QString first, second;
    int page = 0;
    SettingsBlocks::decodeTonerInfo(
        get(SettingsBlocks::tonerInfoSize, [&](char *b) { return shell.toner_info_get(b); }).data(),
        &first, &page, &second);
    get(1, [&](char *b) { return shell.job_auto_cancel_get(b); });
    get(12, [&](char *b) { return shell.copy_get(b); });
    get(342, [&](char *b) { return shell.cmd105_2_get(b); });
    get(1, [&](char *b) { return shell.cmd107_14_get(b); });
    get(1, [&](char *b) { return shell.cmd107_17_get(b); });
    get(32, [&](char *b) { return shell.cmd107_43_get(b); });
    get(28, [&](char *b) { return shell.cmd107_66_get(b); });
    get(144, [&](char *b) { return shell.cmd107_69_get(b); });
    get(40, [&](char *b) { return shell.cmd107_69_get_short(b); });

    const int result = shell.toner_reset();
    if (result < -1 || result > 255)
        __builtin_trap(); // a set answers its result byte or -1
    shell.close();
    return 0;
}
