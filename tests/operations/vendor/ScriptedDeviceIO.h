#pragma once

#include "DeviceIO.h"
#include "DeviceManager.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

// A transport that records every write and answers reads from a script:
// each read takes the next scripted reply (an empty script answers -1 with
// the scripted link status), as a transport of the given kind.
class ScriptedDeviceIO : public DeviceIO
{
public:
    using DeviceIO::getDeviceAddress;
    using DeviceIO::getDeviceId;
    using DeviceIO::isConnected;
    using DeviceIO::open;
    using DeviceIO::resolve;

    explicit ScriptedDeviceIO(int deviceKind)
        : kind(deviceKind)
    { }

    int kind;
    int openResult = 0;
    int writeResult = -2; // -2: write everything
    int failedReadLinkStatus = 101;
    std::vector<std::string> writes;
    std::deque<std::string> replies;
    int reads = 0;
    int opens = 0;
    int closes = 0;
    int openMode = 0;
    int linkStatus = 0;

    int getDeviceType() override { return kind; }
    int close() override
    {
        ++closes;
        return 0;
    }
    int write(const char *buf, int len) override
    {
        writes.emplace_back(buf, size_t(len));
        return writeResult == -2 ? len : writeResult;
    }
    int read(char *buf, int len) override
    {
        ++reads;
        if (replies.empty()) {
            linkStatus = failedReadLinkStatus;
            return -1;
        }
        const std::string reply = replies.front();
        replies.pop_front();
        linkStatus = 0;
        memcpy(buf, reply.data(), std::min(reply.size(), size_t(len)));
        return int(reply.size());
    }
    int getDeviceId_without_open(char *, int) override { return -1; }
    int write_bulk(const char *buf, int len) override { return write(buf, len); }
    int read_bulk(char *buf, int len) override { return read(buf, len); }
    int open(int mode) override
    {
        ++opens;
        openMode = mode;
        return openResult;
    }
    int resolve(const char *newUri) override { return setUri(newUri); }
    bool isConnected() override { return true; }
    int getDeviceId(char *, int) override { return -1; }
    const char *getDeviceAddress() override { return ""; }
    int getDeviceLinkStatus() override { return linkStatus; }
};

// Lends one transport, whatever the printer.
class SingleDeviceManager : public DeviceIOManager
{
public:
    explicit SingleDeviceManager(DeviceIO *lent)
        : device(lent)
    { }
    DeviceIO *getDevice(Printer_struct *) override { return device; }
    DeviceIO *device;
};

// The reply of a set: header with the result in byte 10.
inline std::string setReply(int commandClass, int result)
{
    return std::string { '\x4D', '\x3C', '\x2B', '\x1A', char(commandClass & 0xff),
        char(commandClass >> 8), '\x03', '\x00', '\x13', '\x01', char(result) };
}

// The reply of a get: header and data area.
inline std::string getReply(int commandClass, int subCommand, const std::string &area)
{
    const int size = 11 + int(area.size());
    std::string reply { '\x4D', '\x3C', '\x2B', '\x1A', char(commandClass & 0xff),
        char(commandClass >> 8), char((size - 8) & 0xff), char((size - 8) >> 8), '\x13', '\x01',
        char(subCommand) };
    return reply + area;
}

inline std::string hex(const std::string &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            text += ' ';
        text += digits[uint8_t(bytes[i]) >> 4];
        text += digits[uint8_t(bytes[i]) & 0x0f];
    }
    return text;
}
