#pragma once

#include "Bytes.h"

#include <array>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

namespace sim {

// The printer's identity and state as the SNMP agent (and a USB emulation)
// report it: the 108-byte status block that goes base64-coded after "STS:"
// in the IEEE-1284 device id, the serial number and the sysObjectID.
class StatusModel
{
public:
    static constexpr std::size_t blockSize = 108;
    using Block = std::array<uint8_t, blockSize>;

    // Offsets in the status block; single bytes, multi-byte fields little-endian.
    enum Offset : std::size_t {
        TonerK = 0,
        TonerC = 1,
        TonerM = 2,
        TonerY = 3,
        DrumLife = 4,
        Cover = 5,
        PaperTray = 6,
        PaperSize = 7,
        OutputTray = 8,
        PrinterStatus = 9,
        OwnerName = 10, // 32 bytes
        DocumentName = 42, // 32 bytes
        ErrorGroup = 74,
        ErrorCode = 75,
        PrintingPage = 76, // 2 bytes
        Copies = 78, // 2 bytes
        TotalCounter = 80, // 4 bytes
        PaperType = 100,
        TonerMode = 101,
        AioStatus = 102,
        JobStatus = 103,
        LowTonerAlert = 104,
        Spare = 105,
    };

    // An idle, ready monochrome printer: black toner and drum at 100, the
    // colour levels 255 (no such toner), everything else 0.
    StatusModel();

    bool setByte(std::size_t offset, uint8_t value); // false past the block
    uint8_t byte(std::size_t offset) const; // 0 past the block
    void setBlock(const Block &block);
    Block block() const;

    void setTonerK(uint8_t level) { setByte(TonerK, level); }
    void setTray(uint8_t state) { setByte(PaperTray, state); }
    void setPrinterStatus(uint8_t code) { setByte(PrinterStatus, code); }
    void setError(uint8_t group, uint8_t code);
    void setLowTonerAlert(uint8_t alert) { setByte(LowTonerAlert, alert); }

    // The IEEE-1284 device id: the scripted text when one is set, else
    // "MFG:NORVEL;CMD:RASTER;MDL:Tessiro M3;CLS:PRINTER;DES:NORVEL Tessiro M3;STS:<block>;".
    std::string deviceId() const;
    void setDeviceId(std::string text);
    void clearDeviceId();

    std::string serial() const;
    void setSerial(std::string serial);

    // BER contents of the sysObjectID.0 value; false for a text that is not a dotted OID.
    Bytes sysObjectId() const;
    bool setSysObjectId(const std::string &dotted);

    static std::string base64(const uint8_t *data, std::size_t size);

private:
    mutable std::mutex m_mutex;
    Block m_block {};
    std::optional<std::string> m_deviceId;
    std::string m_serial;
    Bytes m_sysObjectId;
};

} // namespace sim
