#pragma once

// Blocking SNMP queries over UDP port 161: a printer's IEEE-1284 device id
// from one host or from many at once, and its serial number. Every request
// carries the community of DeviceSettings. Each query owns its socket and its
// buffers, so any number of threads may query at the same time.
//
// Hosts are literal address texts; nothing here looks a name up, and an
// address text that does not parse is refused before anything is sent.

// The OID of the printer's serial number (prtGeneralSerialNumber.1).
constexpr const char *kSnmpSerialOid = "1.3.6.1.2.1.43.5.1.1.17.1";
constexpr int kSnmpPort = 161;
// How long a single-host query waits for its reply.
constexpr int kSnmpReplyWaitMs = 5000;

// The device id of the printer at the IPv4 address `host` into `out` (at most
// outSize - 1 characters and a terminator). Sends the request 4 times
// (IPv6: 5 times) and waits up to 5 s for the answer to that request (a
// reply with another request id is passed over). The reply is received
// whole, whatever its length, and only the copy is bounded by `out`. 0 when
// a device id came; -1 for an invalid address, a socket or send failure,
// silence, or a reply that carries no device id. `out` is untouched unless
// 0 is returned.
int snmpGetDeviceIdV4(const char *host, char *out, int outSize);
int snmpGetDeviceIdV6(const char *host, char *out, int outSize);

// The value of `oid` (a serial number) from the IPv4 / IPv6 address `host`,
// asked with `community` (the configured one when null), into `out` with its
// terminator (at most outSize bytes). Sends the request 3 times and waits up
// to 5 s. True when a serial came.
bool snmp_get_SN_v4(
    const char *host, const char *community, const char *oid, char *out, int outSize);
bool NetSnmpGetV6(const char *host, const char *community, const char *oid, char *out, int outSize);

// The printer's serial number with the configured community: -1 when `host`
// is no IPv4 or IPv6 address text, 1 when a serial was written into `out`,
// else 0. An IPv6 printer is asked a second time when the first try fails.
int snmp_get_deviceSN(const char *host, char *out, int outSize);

// Called once per accepted device-id reply of a multi-host query, with the
// sender's address text, the device id text (in the caller's buffer), the
// reply's length and the caller's `userData`.
using SnmpDeviceIdCallback
    = void (*)(const char *senderAddress, const char *deviceId, int replyLength, void *userData);

// Sends the device-id request once to each host (IPv4 / IPv6 address texts)
// and calls `callback` for every reply with a device id. Replies from
// addresses not in the list, and replies to another request, are ignored;
// invalid address texts are skipped. Listens until every host that was
// asked has answered, for at most (count + 4) s. Each reply is received
// whole; `buffer` of `bufferSize` bytes then holds its device id text (cut
// to fit). 0 when the query ran (also for an empty list); -1 for a missing
// buffer, a socket failure, a failed last send, or a list in which no
// address is valid.
int snmpQueryDeviceIdV4(const char **hosts, int count, char *buffer, int bufferSize,
    SnmpDeviceIdCallback callback, void *userData);
int snmpQueryDeviceIdV6(const char **hosts, int count, char *buffer, int bufferSize,
    SnmpDeviceIdCallback callback, void *userData);

// Sleeps `ms` milliseconds of wall time (a monotonic clock, not a spin).
void busyWaitMs(int ms);

// ---- The building blocks of the queries above, open to tests and to
// discovery, which needs the broadcast mode.

// One multi-host query, owned by its caller.
struct SnmpQueryContext
{
    bool running = true; // the receive loop goes on while true
    bool deliver
        = true; // true: parse and deliver every reply; false: the first reply ends the loop
    char *buffer = nullptr;
    int bufferSize = 0;
    SnmpDeviceIdCallback callback = nullptr;
    void *userData = nullptr;
    bool ipv6 = false;
    char sender[256] = {}; // address text of the last reply's sender
    // Broadcast mode: the hosts may be broadcast addresses and a reply from
    // any sender counts. Listening then always lasts the whole budget, since
    // nobody knows who will answer.
    bool acceptAnySender = false;
    // Length of the receive phase; below 0 the usual (count + 4) s.
    int budgetMs = -1;
    // Listening also ends after this long without a datagram; below 0 it
    // goes on for the whole budget.
    int quietMs = -1;
    // Broadcast mode: called with every datagram, whole (its sender's
    // address text in `sender`), in place of the device-id parse, for a
    // query that sent another request than the device id's.
    void (*replyHandler)(SnmpQueryContext *context, const char *datagram, int length) = nullptr;
};

// The multi-host query of snmpQueryDeviceIdV4 / V6 on `context`.
int snmpQueryHosts(SnmpQueryContext *context, const char **hosts, int count);

// The receive phase of the broadcast mode on a socket that the caller made
// and sent its requests from (discovery sends from each interface's own
// address). Listens for context->budgetMs (at least 0), or less as
// context->quietMs and context->running say. 0, or -1 for a missing
// context, buffer or socket.
int snmpReceiveReplies(SnmpQueryContext *context, int fd);

// Handles one reply datagram of `length` bytes: its device id goes into
// context->buffer (cut to fit) and to the callback. True when it was the
// GetResponse to our request (with or without a device id).
bool snmpHandleReply(SnmpQueryContext *context, const char *datagram, int length);

// snmpGetDeviceIdV4 / V6 (`family` AF_INET or AF_INET6) waiting `waitMs`.
int snmpGetDeviceId(int family, const char *host, char *out, int outSize, int waitMs);

// snmp_get_SN_v4 / NetSnmpGetV6 waiting `waitMs`.
bool snmpGetSerial(int family, const char *host, const char *community, const char *oid, char *out,
    int outSize, int waitMs);
