#pragma once

#include "Bytes.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>

namespace sim {

// What the printer holds behind its vendor commands: the data each get
// returns and the payload each set last carried. Both are keyed by the wire
// class and sub-command. Real per-area behaviour (a set that changes what a
// get returns) belongs in getData and recordSet.
class VendorStore
{
public:
    // Scripts the data area of a get; shorter data is zero-filled, longer cut.
    void setGetData(uint16_t commandClass, uint8_t subCommand, Bytes data);
    Bytes getData(uint16_t commandClass, uint8_t subCommand, std::size_t areaSize) const;

    // Remembers the whole payload area of a set as it arrived, whatever the
    // scripted result, so tests see what a client sent.
    void recordSet(uint16_t commandClass, uint8_t subCommand, Bytes payload);
    std::optional<Bytes> lastSetPayload(uint16_t commandClass, uint8_t subCommand) const;

    void clear();

private:
    static uint32_t key(uint16_t commandClass, uint8_t subCommand)
    {
        return uint32_t(commandClass) << 8 | subCommand;
    }

    mutable std::mutex m_mutex;
    std::map<uint32_t, Bytes> m_getData;
    std::map<uint32_t, Bytes> m_setPayloads;
};

} // namespace sim
