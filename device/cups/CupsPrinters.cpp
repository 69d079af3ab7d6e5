/*
 * Asks the CUPS scheduler about queues, jobs and devices and hands the answers to callbacks or
 * caller buffers. Queue listings come from the destination list and pass through a filter that
 * decides whether the caller's callback sees a queue. State and job questions send an IPP request
 * and walk the attributes of the reply. Strings found there belong to the reply, and option values
 * to the destination list, so they are used or copied before their owner is freed. Callbacks run
 * inside the enumerating call, and the records they get last only for that one callback.
 */
#include "cups/CupsPrinters.h"

#include "SupportedModels.h"

#include <cups/adminutil.h>
#include <cups/cups.h>
#include <cups/sidechannel.h>
#include <cups/transcode.h>

#include <cstring>
#include <ctime>
#include <sys/stat.h>

// libcups's resolver of "dnssd://" URIs is not in its public headers.
extern "C" const char *_httpResolveURI(const char *uri, char *resolved, size_t size, int options,
    int (*callback)(void *context), void *context);

namespace {

// Copies a text into a fixed field; false (and an empty field) when it does
// not fit, since a cut queue name or URI would name a different queue.
bool copyField(char *field, size_t size, const char *text)
{
    std::memset(field, 0, size);
    // A missing text is not a failure: the field is empty and the queue is still listed.
    if (!text)
        return true;
    const size_t length = std::strlen(text);
    // Equal length fails too, because the zero byte needs a place: a 256-byte field holds at most
    // 255 characters.
    if (length >= size)
        return false;
    std::memcpy(field, text, length);
    return true;
}

// As copyField, but a text that is too long is cut (for display texts).
void copyCut(char *field, size_t size, const char *text)
{
    // The fill supplies the final zero byte, since strncpy below stops one byte short of the
    // field's end and adds none to a text that long.
    std::memset(field, 0, size);
    if (text)
        std::strncpy(field, text, size - 1);
}

// The printer groups of a CUPS-Get-Printers reply: URI, name and state of each.
struct QueueState
{
    const char *uri;
    const char *name;
    int state;
};

// Calls `visit` for one printer group after another until it returns false. The QueueState strings
// point into `response`, so the visitor must not keep them past ippDelete.
template <typename Visit> void walkPrinters(ipp_t *response, Visit visit)
{
    ipp_attribute_t *attr = ippFirstAttribute(response);
    while (attr) {
        // Skips the operation attributes and the separators between groups. A separator carries a
        // different group tag, which is also what ends the inner loop, so two neighbouring queues
        // do not merge into one.
        while (attr && ippGetGroupTag(attr) != IPP_TAG_PRINTER)
            attr = ippNextAttribute(response);
        if (!attr)
            break;
        // These defaults stand for attributes the scheduler left out. The name has none, and a
        // group without a name is not visited.
        QueueState queue { "file:/dev/null", nullptr, IPP_PSTATE_IDLE };
        for (; attr && ippGetGroupTag(attr) == IPP_TAG_PRINTER; attr = ippNextAttribute(response)) {
            const char *name = ippGetName(attr);
            if (!name)
                continue;
            // The value tag is checked before reading, so an attribute of an unexpected type
            // leaves the default in place.
            const ipp_tag_t tag = ippGetValueTag(attr);
            if (!std::strcmp(name, "device-uri") && tag == IPP_TAG_URI)
                queue.uri = ippGetString(attr, 0, nullptr);
            else if (!std::strcmp(name, "printer-name") && tag == IPP_TAG_NAME)
                queue.name = ippGetString(attr, 0, nullptr);
            else if (!std::strcmp(name, "printer-state") && tag == IPP_TAG_ENUM)
                queue.state = ippGetInteger(attr, 0);
        }
        if (queue.uri && queue.name && !visit(queue))
            return;
    }
}

// Asks the scheduler for every queue's URI, name and state. A scheduler
// without queues answers "not found", which is no error for our questions.
ipp_t *getPrinters(bool *failed)
{
    static const char *const wanted[] = { "device-uri", "printer-name", "printer-state" };
    ipp_t *request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddStrings(
        request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    // cupsDoRequest frees the request, so only the response is left for the caller to delete; it
    // can be null.
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    const ipp_status_t status = cupsLastError();
    *failed = status > IPP_STATUS_OK_EVENTS_COMPLETE && status != IPP_STATUS_ERROR_NOT_FOUND;
    return response;
}

} // namespace

// Lists the queues until the callback returns 0. The result is -2 without a callback, else 0, also
// when there are no queues or the callback stopped early.
int enumCupsPrinters(PrinterCallback callback, void *userData)
{
    if (!callback)
        return -2;
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests(&dests);
    for (int i = 0; i < count; ++i) {
        const cups_dest_t &dest = dests[i];
        Printer_struct printer;
        std::memset(&printer, 0, sizeof printer);
        // A queue whose name or URI does not fit is left out, while a long make and model is
        // merely cut.
        if (!copyField(printer.name, sizeof printer.name, dest.name)
            || !copyField(printer.deviceUri, sizeof printer.deviceUri,
                cupsGetOption("device-uri", dest.num_options, dest.options)))
            continue;
        copyCut(printer.makeAndModel, sizeof printer.makeAndModel,
            cupsGetOption("printer-make-and-model", dest.num_options, dest.options));
        printer.isDefault = dest.is_default != 0;
        if (callback(userData, &printer) == 0)
            break;
    }
    cupsFreeDests(count, dests);
    return 0;
}

// Passes on supported printers only. An unsupported one answers 1, which keeps the enumeration
// going; otherwise the caller's own result decides.
int supportedPrinterFilter(void *handler, Printer_struct *printer)
{
    const EnumHandler *h = static_cast<const EnumHandler *>(handler);
    if (!h || !h->callback || !isDeviceSupported(printer))
        return 1;
    return h->callback(h->user_data, printer);
}

int printerFilterNone(void *handler, Printer_struct *printer)
{
    const EnumHandler *h = static_cast<const EnumHandler *>(handler);
    if (!h || !h->callback)
        return 1;
    return h->callback(h->user_data, printer);
}

int enumAllPrinters(PrinterCallback callback, void *userData)
{
    // The handler can live on the stack because the enumeration finishes before this returns. A
    // null callback is caught in the filter, so the result is then 0 and not -2.
    EnumHandler handler { callback, userData };
    return enumCupsPrinters(printerFilterNone, &handler);
}

int enumSupportedPrinters(PrinterCallback callback, void *userData)
{
    EnumHandler handler { callback, userData };
    return enumCupsPrinters(supportedPrinterFilter, &handler);
}

void initPrinterApi() { }

// True when a queue with this device URI is processing a job, and also when the scheduler cannot
// be asked, so an unknown state counts as busy.
bool isPrinterBusy(const char *deviceUri)
{
    if (!deviceUri)
        return false;
    bool failed = false;
    ipp_t *response = getPrinters(&failed);
    if (failed) {
        ippDelete(response);
        return true;
    }
    if (!response)
        return false;
    bool busy = false;
    walkPrinters(response, [&](const QueueState &queue) {
        // Several queues may share one URI. The walk stops at the first processing one, so a later
        // idle queue cannot overwrite the true.
        busy = queue.state == IPP_PSTATE_PROCESSING && !std::strcmp(queue.uri, deviceUri);
        return !busy;
    });
    ippDelete(response);
    return busy;
}

// Returns the IPP state of the first queue with this URI: 3 idle, 4 processing, 5 stopped. 0 means
// no URI or no such queue, and 1 a failed request; neither collides with an IPP state.
int getPrinterState(const char *deviceUri, const char *queue)
{
    if (!deviceUri)
        return 0;
    bool failed = false;
    ipp_t *response = getPrinters(&failed);
    if (failed) {
        ippDelete(response);
        return 1;
    }
    if (!response)
        return 0;
    int state = 0;
    walkPrinters(response, [&](const QueueState &found) {
        if (std::strcmp(found.uri, deviceUri))
            return true;
        state = found.state;
        return false;
    });
    ippDelete(response);

    // An idle answer may lag behind the destination's own view of the queue.
    if (state == IPP_PSTATE_IDLE && queue) {
        // Only an idle result is checked again, and it can only change to processing. `value`
        // points into `dests`, so it is read before the list is freed.
        cups_dest_t *dests = nullptr;
        const int count = cupsGetDests(&dests);
        const cups_dest_t *dest = cupsGetDest(queue, nullptr, count, dests);
        const char *value
            = dest ? cupsGetOption("printer-state", dest->num_options, dest->options) : nullptr;
        if (value && std::atoi(value) == IPP_PSTATE_PROCESSING)
            state = IPP_PSTATE_PROCESSING;
        cupsFreeDests(count, dests);
    }
    return state;
}

int resolveDnssdUri(const char *uri, char *buffer, int size)
{
    if (!uri || !buffer || size < 2)
        return -1;
    return _httpResolveURI(uri, buffer, static_cast<size_t>(size), 0, nullptr, nullptr) ? 0 : -1;
}

// The name belongs to libcups: callers must not free it, and should copy it to keep it past later
// calls. It is null when there is no default.
const char *getCupsDefault()
{
    return cupsGetDefault();
}

const char *getDefaultPrinter()
{
    return getCupsDefault();
}

namespace {

// `out` must have room for 256 bytes, as copyCut fills that many. An unknown queue or option
// leaves `out` untouched and still gives 0, so a caller that must tell the difference empties the
// buffer first.
int copyDestOption(const char *queue, const char *option, char *out)
{
    if (!queue || !out)
        return 0;
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests(&dests);
    const cups_dest_t *dest = cupsGetDest(queue, nullptr, count, dests);
    const char *value = dest ? cupsGetOption(option, dest->num_options, dest->options) : nullptr;
    if (value)
        copyCut(out, 256, value);
    cupsFreeDests(count, dests);
    return 0;
}

} // namespace

int getPrinterMakeAndModel(const char *queue, char *out)
{
    return copyDestOption(queue, "printer-make-and-model", out);
}

int getPrinterDeviceUri(const char *queue, char *out)
{
    return copyDestOption(queue, "device-uri", out);
}

// Calls back once for each usable job of `queue`, or of all queues when it is null; a null `which`
// asks for jobs in any state. `callback` must not be null. Returns 1 when the request fails, else
// 0.
int getJobs(JobCallback callback, void *userData, const char *queue, const char *which)
{
    static const char *const wanted[] = {
        "copies",
        "job-id",
        "job-k-octets",
        "job-name",
        "job-originating-user-name",
        "job-printer-state-message",
        "job-printer-uri",
        "job-state",
        "job-state-reasons",
        "time-at-creation",
        "time-at-completed",
        "job-media-sheets-completed",
        "job-media-sheets",
        "document-name",
    };
    char uri[HTTP_MAX_URI];
    // The assembly percent-encodes characters a URI cannot hold, such as a space in the queue
    // name.
    if (queue)
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
            ippPort(), "/printers/%s", queue);
    else
        std::strcpy(uri, "ipp://localhost/");
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
        static_cast<int>(sizeof wanted / sizeof *wanted), nullptr, wanted);
    ippAddString(
        request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, which ? which : "all");
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    // The successful IPP codes end at this constant. Unlike getPrinters, "not found" is a failure
    // here.
    if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        ippDelete(response);
        return 1;
    }
    if (!response)
        return 0;

    cups_lang_t *language = cupsLangDefault();
    ipp_attribute_t *attr = ippFirstAttribute(response);
    while (attr) {
        while (attr && ippGetGroupTag(attr) != IPP_TAG_JOB)
            attr = ippNextAttribute(response);
        if (!attr)
            break;
        JobInfo_struct job;
        // Attributes missing from the reply leave their fields zero, and a job id still zero after
        // the loop marks the group as unusable.
        std::memset(&job, 0, sizeof job);
        const char *name = "unknown";
        const char *user = "unknown";
        const char *printerUri = nullptr;
        for (; attr && ippGetGroupTag(attr) == IPP_TAG_JOB; attr = ippNextAttribute(response)) {
            const char *key = ippGetName(attr);
            if (!key)
                continue;
            const ipp_tag_t tag = ippGetValueTag(attr);
            // A name may arrive with or without a language tag; both forms are accepted.
            const bool text = tag == IPP_TAG_NAME || tag == IPP_TAG_NAMELANG;
            if (!std::strcmp(key, "job-id") && tag == IPP_TAG_INTEGER)
                job.jobId = ippGetInteger(attr, 0);
            else if (!std::strcmp(key, "job-k-octets") && tag == IPP_TAG_INTEGER)
                job.kOctets = ippGetInteger(attr, 0);
            else if (!std::strcmp(key, "job-media-sheets-completed") && tag == IPP_TAG_INTEGER)
                job.sheetsCompleted = ippGetInteger(attr, 0);
            else if (!std::strcmp(key, "copies") && tag == IPP_TAG_INTEGER)
                job.copies = ippGetInteger(attr, 0);
            else if (!std::strcmp(key, "job-state") && tag == IPP_TAG_ENUM)
                job.jobState = ippGetInteger(attr, 0);
            else if (!std::strcmp(key, "time-at-creation") && tag == IPP_TAG_INTEGER)
                job.creationTime = ippGetInteger(attr, 0);
            else if (!std::strcmp(key, "job-printer-uri") && tag == IPP_TAG_URI)
                printerUri = ippGetString(attr, 0, nullptr);
            else if (!std::strcmp(key, "job-name") && text)
                name = ippGetString(attr, 0, nullptr);
            else if (!std::strcmp(key, "job-originating-user-name") && text)
                user = ippGetString(attr, 0, nullptr);
        }
        const char *slash = printerUri ? std::strrchr(printerUri, '/') : nullptr;
        // `attr` already stands behind this job's group, so continuing moves on to the next job.
        if (job.jobId == 0 || !slash)
            continue;
        copyCut(job.queue, sizeof job.queue, slash + 1);
        copyCut(job.jobName, sizeof job.jobName, name);
        copyCut(job.user, sizeof job.user, user);
        const std::time_t created = static_cast<std::time_t>(job.creationTime);
        struct tm local
        {
        };
        // Stays empty when the time cannot be converted, which gives an empty creation text.
        char when[256] = {};
        if (::localtime_r(&created, &local))
            std::strftime(when, sizeof when, "%c", &local);
        // "%c" writes the date in the locale's own character set, so it is converted to UTF-8 for
        // the record.
        cupsCharsetToUTF8(reinterpret_cast<cups_utf8_t *>(job.creationTimeText), when,
            sizeof job.creationTimeText, language ? language->encoding : CUPS_UTF8);
        callback(userData, &job);
    }
    if (language)
        cupsLangFree(language);
    ippDelete(response);
    return 0;
}

int getPrinterJobs(JobCallback callback, void *userData, const char *queue, const char *which)
{
    return getJobs(callback, userData, queue, which);
}

// Asks the running backend for the printer's device id over the CUPS side channel. Returns 0 with
// zero-terminated text, or -1 with the buffer unchanged.
int getSideChannelDeviceId(char *buffer, int size)
{
    if (!buffer || size <= 0)
        return -1;
    // Outside a backend the side-channel descriptor is not ours to write to.
    struct stat info
    {
    };
    if (::fstat(CUPS_SC_FD, &info) != 0 || !S_ISSOCK(info.st_mode))
        return -1;
    char data[1024];
    // Goes in as the room in `data` and comes back as the length of the reply.
    int length = sizeof data;
    const cups_sc_status_t status
        = cupsSideChannelDoRequest(CUPS_SC_CMD_GET_DEVICE_ID, data, &length, 1.0);
    // The reply is counted, not zero-terminated, so one byte is reserved: a 1024-byte buffer takes
    // at most 1023 bytes of id.
    if (status != CUPS_SC_STATUS_NONE || length < 0 || length >= size)
        return -1;
    std::memcpy(buffer, data, static_cast<size_t>(length));
    buffer[length] = '\0';
    return 0;
}

namespace {

// Carries the caller's callback and its argument through the single user pointer of
// cupsGetDevices.
struct DeviceHandler
{
    DeviceCallback callback;
    void *user;
};

void foundDevice(const char *, const char *deviceId, const char *, const char *,
    const char *deviceUri, const char *, void *user)
{
    // Only the URI and the device id are passed on, in the reverse of the order they arrive in.
    const DeviceHandler *handler = static_cast<const DeviceHandler *>(user);
    handler->callback(deviceUri, deviceId, handler->user);
}

} // namespace

// Reports devices while the backends run, and returns once the search ends. Null `includeSchemes`
// means all schemes. A result of -1 can follow devices already reported.
int enumCupsDevices(
    const char *includeSchemes, int timeoutSeconds, DeviceCallback callback, void *userData)
{
    if (!callback)
        return -1;
    DeviceHandler handler { callback, userData };
    // Deprecated in libcups 2.x but still the scheduler's way to run the backends.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const ipp_status_t status = cupsGetDevices(CUPS_HTTP_DEFAULT, timeoutSeconds, includeSchemes,
        CUPS_EXCLUDE_NONE, foundDevice, &handler);
#pragma GCC diagnostic pop
    return status == IPP_STATUS_OK ? 0 : -1;
}
