#pragma once

#include "PrinterRecords.h"

#include <cstdint>

// The CUPS queues, as the local scheduler (libcups, IPP) reports them. No
// state is kept between calls; every function may run in any thread.

// Called once per printer; returns non-zero to go on, 0 to stop.
typedef int (*PrinterCallback)(void *userData, Printer_struct *printer);

// The user pointer the filters below receive: the caller's callback and its data.
struct EnumHandler
{
    PrinterCallback callback;
    void *user_data;
};

// Calls the callback for every CUPS destination (instances included) in
// libcups's order until it returns 0. -2 for a null callback, else 0.
int enumCupsPrinters(PrinterCallback callback, void *userData);
// Filters with the shape of a PrinterCallback whose user pointer is an
// EnumHandler: they pass a printer on to the handler's callback and return its
// result, or return 1 (go on) for a printer they drop or a missing handler.
int supportedPrinterFilter(void *handler, Printer_struct *printer);
int printerFilterNone(void *handler, Printer_struct *printer);
int enumAllPrinters(PrinterCallback callback, void *userData);
int enumSupportedPrinters(PrinterCallback callback, void *userData);
void initPrinterApi();

// True when a queue with exactly this device URI is processing, and also when
// the scheduler cannot be asked (the USB transport then keeps its hands off).
bool isPrinterBusy(const char *deviceUri);
// The IPP printer-state of the queue with this device URI; 0 when none, 1
// when the scheduler returned an error.
int getPrinterState(const char *deviceUri, const char *queue);

// Resolves a "dnssd://" URI (other URIs come back unchanged); 0 or -1.
int resolveDnssdUri(const char *uri, char *buffer, int size);

// The default destination's name, or null.
const char *getCupsDefault();
const char *getDefaultPrinter();
// Copy the destination's option into `out` (room for 256 bytes) when both
// exist; always 0.
int getPrinterMakeAndModel(const char *queue, char *out);
int getPrinterDeviceUri(const char *queue, char *out);

// One job of getJobs.
struct JobInfo_struct
{
    char jobName[256];
    char creationTimeText[256]; // "%c" in local time, UTF-8
    char queue[256]; // as the job's printer URI names it
    char user[256];
    int32_t jobId;
    int32_t kOctets;
    int32_t sheetsCompleted;
    int32_t copies;
    int32_t jobState; // IPP job-state
    int64_t creationTime;
};
typedef void (*JobCallback)(void *userData, JobInfo_struct *job);

// IPP Get-Jobs of one queue (or all with a null queue); `which` is the
// which-jobs keyword ("all" when null). 0 when answered, 1 on an IPP error.
int getJobs(JobCallback callback, void *userData, const char *queue, const char *which);
int getPrinterJobs(JobCallback callback, void *userData, const char *queue, const char *which);

// Inside a CUPS backend: the device id through the side channel. 0 and the
// zero-terminated id when it fits the buffer, else -1.
int getSideChannelDeviceId(char *buffer, int size);

typedef void (*DeviceCallback)(const char *deviceUri, const char *deviceId, void *userData);
// The devices CUPS's backends find for the given schemes; 0 or -1.
int enumCupsDevices(
    const char *includeSchemes, int timeoutSeconds, DeviceCallback callback, void *userData);
