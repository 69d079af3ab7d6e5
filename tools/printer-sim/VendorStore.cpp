#include "VendorStore.h"

#include <algorithm>

namespace sim {

void VendorStore::setGetData(uint16_t commandClass, uint8_t subCommand, Bytes data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_getData[key(commandClass, subCommand)] = std::move(data);
}

Bytes VendorStore::getData(uint16_t commandClass, uint8_t subCommand, std::size_t areaSize) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Bytes area(areaSize, 0);
    auto it = m_getData.find(key(commandClass, subCommand));
    if (it != m_getData.end()) {
        const std::size_t count = std::min(areaSize, it->second.size());
        std::copy(it->second.begin(), it->second.begin() + count, area.begin());
    }
    return area;
}

void VendorStore::recordSet(uint16_t commandClass, uint8_t subCommand, Bytes payload)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_setPayloads[key(commandClass, subCommand)] = std::move(payload);
}

std::optional<Bytes> VendorStore::lastSetPayload(uint16_t commandClass, uint8_t subCommand) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_setPayloads.find(key(commandClass, subCommand));
    if (it == m_setPayloads.end())
        return std::nullopt;
    return it->second;
}

void VendorStore::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_getData.clear();
    m_setPayloads.clear();
}

} // namespace sim
