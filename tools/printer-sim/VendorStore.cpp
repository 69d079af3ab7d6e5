#include "VendorStore.h"

#include "VendorProtocol.h"

#include <algorithm>
#include <iterator>

namespace sim {

namespace {

    void putText(Bytes &area, std::size_t offset, const char *text)
    {
        for (std::size_t i = 0; text[i] && offset + i < area.size(); ++i)
            area[offset + i] = uint8_t(text[i]);
    }

} // namespace

VendorStore::VendorStore()
{
    defaultState();
}

// The factory state. Layouts (the printer's own copy):
//   0x105/0, 0x106/32 IPv4: [1] mode, [2..5] address, [6..9] mask,
//     [10..13] gateway, [14] dns mode, [15..18] dns; addresses first octet first
//   0x106/0 Wi-Fi: [0] 7 on / 6 off, [4] encryption, [5] key id,
//     [8..39] network name, [40..103] password
//   0x106/8 Wi-Fi state: not 0 while the radio is on (the access points are read only then)
//   0x106/7 access points: 10 entries of [0..32] name, [33] encryption code
//     (0 none, 1 WEP, 2 WPA TKIP, 3 WPA2 AES, 4 mixed); the layout has no room
//     for the signal, so the scan lists the strongest first
//   0x106/16 soft AP: [0] 7 on / 1 off, [8..39] name, [40..103] password
//   0x107/0 sleep time; 0x107/57 job auto-cancel flag
//   0x107/4 machine information: [32] serial, [192] firmware, [448] stir support
//   0x107/16 toner information: [0] text, [20..23] pages little-endian, [24] text
void VendorStore::defaultState()
{
    m_getData.clear();
    // Wired IPv4 by DHCP (mode 3; 4 is static).
    Bytes ipv4(128, 0);
    ipv4[1] = 3;
    const uint8_t address[] = { 127, 0, 0, 5, 255, 0, 0, 0, 127, 0, 0, 1 };
    std::copy(std::begin(address), std::end(address), ipv4.begin() + 2);
    m_getData[VendorProtocol::commandKey(VendorProtocol::WiredNetwork, 0)] = ipv4;
    m_getData[VendorProtocol::commandKey(VendorProtocol::Wireless, 32)] = Bytes(128, 0);

    // Wi-Fi on without a network joined, three networks in reach.
    Bytes wifi(180, 0);
    wifi[0] = 7;
    m_getData[VendorProtocol::commandKey(VendorProtocol::Wireless, 0)] = wifi;
    m_getData[VendorProtocol::commandKey(VendorProtocol::Wireless, 8)] = Bytes { 1 };
    struct AccessPoint
    {
        const char *name;
        uint8_t encryption;
    };
    const AccessPoint inReach[] = { { "Office", 3 }, { "Workshop", 1 }, { "Guest", 0 } };
    Bytes accessPoints(340, 0);
    for (std::size_t i = 0; i < std::size(inReach); ++i) {
        putText(accessPoints, 34 * i, inReach[i].name);
        accessPoints[34 * i + 33] = inReach[i].encryption;
    }
    m_getData[VendorProtocol::commandKey(VendorProtocol::Wireless, 7)] = accessPoints;

    Bytes softap(180, 0);
    softap[0] = 1;
    putText(softap, 8, "SIM-AP");
    m_getData[VendorProtocol::commandKey(VendorProtocol::Wireless, 16)] = softap;

    m_getData[VendorProtocol::commandKey(VendorProtocol::Machine, 0)] = Bytes { 0 };
    m_getData[VendorProtocol::commandKey(VendorProtocol::Machine, 57)] = Bytes { 0 };

    Bytes info(480, 0);
    putText(info, 32, "SIM0000001");
    putText(info, 192, "V1.00.SIM");
    info[448] = 1;
    m_getData[VendorProtocol::commandKey(VendorProtocol::Machine, 4)] = info;

    Bytes toner(64, 0);
    putText(toner, 0, "SIMTONER");
    putText(toner, 24, "SIM-2ND");
    m_getData[VendorProtocol::commandKey(VendorProtocol::Machine, 16)] = toner;
    writeTonerPages();

    m_password.assign(32, 0);
}

void VendorStore::writeTonerPages()
{
    Bytes &toner = m_getData[VendorProtocol::commandKey(VendorProtocol::Machine, 16)];
    toner.resize(64, 0);
    const uint32_t pages = uint32_t(m_counters[Counter::TonerPages]);
    for (int i = 0; i < 4; ++i)
        toner[20 + std::size_t(i)] = uint8_t(pages >> (8 * i));
}

void VendorStore::applySet(uint16_t commandClass, uint8_t subCommand, const Bytes &payload)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto mirror = [&](uint8_t getSub) { m_getData[VendorProtocol::commandKey(commandClass, getSub)] = payload; };
    using P = VendorProtocol;
    switch (P::commandKey(commandClass, subCommand)) {
    case P::commandKey(P::WiredNetwork, 1):
        mirror(0);
        break;
    case P::commandKey(P::Wireless, 33):
        mirror(32);
        break;
    case P::commandKey(P::Wireless, 17):
        mirror(16);
        break;
    case P::commandKey(P::Wireless, 1):
        mirror(0);
        m_getData[VendorProtocol::commandKey(VendorProtocol::Wireless, 8)]
            = Bytes { uint8_t(!payload.empty() && payload[0] == 7 ? 1 : 0) };
        break;
    case P::commandKey(P::Machine, 1):
        mirror(0);
        break;
    case P::commandKey(P::Machine, 3):
        mirror(2);
        break;
    case P::commandKey(P::Machine, 58):
        mirror(57);
        break;
    case P::commandKey(P::Copy, 1):
        mirror(0);
        break;
    case P::commandKey(P::Machine, 6):
        m_password = payload;
        break;
    case P::commandKey(P::Machine, 25):
        m_counters[Counter::TonerPages] = 0;
        writeTonerPages();
        break;
    case P::commandKey(P::Machine, 26):
        m_counters[Counter::DrumPages] = 0;
        break;
    case P::commandKey(P::Machine, 11):
        m_counters[Counter::FuserErrors] = 0;
        break;
    case P::commandKey(P::Machine, 44):
        defaultState();
        break;
    default:
        break;
    }
}

Bytes VendorStore::password() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_password;
}

int VendorStore::counter(Counter which) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_counters.find(which);
    return it == m_counters.end() ? 0 : it->second;
}

void VendorStore::setCounter(Counter which, int value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_counters[which] = value;
    if (which == Counter::TonerPages)
        writeTonerPages();
}

void VendorStore::setGetData(uint16_t commandClass, uint8_t subCommand, Bytes data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_getData[VendorProtocol::commandKey(commandClass, subCommand)] = std::move(data);
}

Bytes VendorStore::getData(uint16_t commandClass, uint8_t subCommand, std::size_t areaSize) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Bytes area(areaSize, 0);
    auto it = m_getData.find(VendorProtocol::commandKey(commandClass, subCommand));
    if (it != m_getData.end()) {
        const std::size_t count = std::min(areaSize, it->second.size());
        std::copy(it->second.begin(), it->second.begin() + count, area.begin());
    }
    return area;
}

void VendorStore::recordSet(uint16_t commandClass, uint8_t subCommand, Bytes payload)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_setPayloads[VendorProtocol::commandKey(commandClass, subCommand)] = std::move(payload);
}

std::optional<Bytes> VendorStore::lastSetPayload(uint16_t commandClass, uint8_t subCommand) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_setPayloads.find(VendorProtocol::commandKey(commandClass, subCommand));
    if (it == m_setPayloads.end())
        return std::nullopt;
    return it->second;
}

void VendorStore::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_setPayloads.clear();
    m_counters.clear();
    defaultState();
}

} // namespace sim
