#pragma once

#include "Bytes.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <optional>

namespace sim {

// What the printer holds behind its vendor commands: the data each get
// returns and the payload each set last carried. Both are keyed by the wire
// class and sub-command. Each settings area keeps its state: a set the
// printer accepts changes what the matching get returns (applySet).
class VendorStore
{
public:
    // Counters the maintenance commands reset.
    enum class Counter { TonerPages, DrumPages, FuserErrors };

    // Starts as a printer fresh from the factory (defaultState).
    VendorStore();

    // Scripts the data area of a get; shorter data is zero-filled, longer cut.
    void setGetData(uint16_t commandClass, uint8_t subCommand, Bytes data);
    Bytes getData(uint16_t commandClass, uint8_t subCommand, std::size_t areaSize) const;

    // Remembers the whole payload area of a set as it arrived, whatever the
    // scripted result, so tests see what a client sent.
    void recordSet(uint16_t commandClass, uint8_t subCommand, Bytes payload);
    std::optional<Bytes> lastSetPayload(uint16_t commandClass, uint8_t subCommand) const;

    // A set the printer accepted (result 0) takes effect:
    //   0x105/1 wired IPv4   -> 0x105/0      0x106/33 Wi-Fi IPv4  -> 0x106/32
    //   0x106/1 Wi-Fi        -> 0x106/0 and the Wi-Fi state 0x106/8 (1 when byte 0 is 7)
    //   0x106/17 soft AP     -> 0x106/16     0x107/1 sleep time   -> 0x107/0
    //   0x107/3 advanced     -> 0x107/2      0x107/58 auto-cancel -> 0x107/57
    //   0x109/1 copy         -> 0x109/0      0x107/6 password     -> password()
    //   0x107/25, 26, 11 reset the toner, drum and fuser counters
    //   0x107/44 factory reset: every settings area back to its default
    void applySet(uint16_t commandClass, uint8_t subCommand, const Bytes &payload);

    Bytes password() const;
    int counter(Counter which) const;
    void setCounter(Counter which, int value);

    // Back to the factory state, forgetting the recorded set payloads.
    void clear();

private:
    void defaultState(); // with the lock held
    void writeTonerPages(); // with the lock held

    mutable std::mutex m_mutex;
    std::map<uint32_t, Bytes> m_getData;
    std::map<uint32_t, Bytes> m_setPayloads;
    Bytes m_password;
    std::map<Counter, int> m_counters;
};

} // namespace sim
