/*
 * Implements DeviceIO without any real traffic, as a network device at a loopback address: reads
 * and writes claim full success, while the public fields script the device-id answer and count
 * resolves.
 */
#pragma once

#include "DeviceIO.h"

#include <cstring>
#include <string>

// A transport whose device-id read answers what the test scripts.
class FakeDeviceIO : public DeviceIO
{
public:
    using DeviceIO::getDeviceId;
    using DeviceIO::getDeviceAddress;
    using DeviceIO::isConnected;
    using DeviceIO::open;
    using DeviceIO::resolve;

    // 0 copies deviceId out and reports the device as connected; another value is returned as the
    // failure, with the buffer left alone.
    int deviceIdResult = 0;
    std::string deviceId;
    int resolveCalls = 0;

    int getDeviceType() override { return DeviceKindNetwork; }
    int close() override { return 0; }
    int write(const char *, int len) override { return len; }
    // Reports len bytes but leaves the buffer as it was.
    int read(char *, int len) override { return len; }
    int getDeviceId_without_open(char *buf, int len) override { return getDeviceId(buf, len); }
    int write_bulk(const char *, int len) override { return len; }
    int read_bulk(char *, int len) override { return len; }
    int open(int) override { return 0; }
    int resolve(const char *newUri) override
    {
        ++resolveCalls;
        return setUri(newUri);
    }
    bool isConnected() override { return deviceIdResult == 0; }
    int getDeviceId(char *buf, int len) override
    {
        if (deviceIdResult == 0)
            strncpy(buf, deviceId.c_str(), size_t(len));
        return deviceIdResult;
    }
    const char *getDeviceAddress() override { return "127.0.0.5"; }
    int getDeviceLinkStatus() override { return 0; }
};
