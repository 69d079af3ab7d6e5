#pragma once

// What a scan answers, and what each step of its road hands back on the
// way: 0 when done, else one of these; the job passes any other scanner
// status on as it came. The screens' texts key on these numbers
// (UIDeviceManager::getScanResultString). Cancelled shares its number with
// the network transport's LinkReadTimedOut, but not its meaning.
namespace ScanResult {
enum : int {
    Cancelled = 101, // the user cancelled, or the scanner ended the page with status 9
    ChannelOrFileFailure = 102, // the channel or a page file failed, or a block too long came
    OtherFailure = 103, // anything else: neither status nor data, a page beyond decoding
    Busy = 104, // the device or the scanner is busy
    NotLocked = 105, // the scanner would not be locked
    ScannerPageFailure14 = 106, // the scanner ended the page with error 14
    ScannerPageFailure15 = 107, // ... or with error 15
    FeederEmpty = 16, // the feeder holds no page
    FeederFault15 = 17, // the feeder answered 15
    FeederFault13 = 18, // the feeder answered 13
};
} // namespace ScanResult
