#pragma once

#include "Pause.h"
#include "PrinterRecords.h"

class DeviceIO;
class DeviceIOManager;

// The vendor command channel: the printer's own request/reply commands over
// USB control transfers or TCP port 9100. One request and one reply per
// command; the sizes come from VendorCommandTable.
//
// Results: 0 done; 1..255 the printer's result byte of a set; -1 no valid
// reply, a failed write or a refused argument; -3 channel never opened;
// -6 command not in the size table.
//
// No byte of one exchange answers another: bytes waiting before a request
// are dropped, every packet is read by its length field and only one of the
// reply's length, class and (for a get) sub-command answers, the whole reply
// has one read wait, and after a failed exchange the next one starts on a
// fresh connection. On the network, bytes before a packet's magic (noise on
// the line) are dropped and reading goes on from the next magic.
class LShell
{
public:
    explicit LShell(DeviceIOManager *deviceManager, PauseFunction pause = realPause);

    void setPause(PauseFunction pause) { m_pause = std::move(pause); }

    int open(Printer_struct *printer);
    int close();
    int clear_input(DeviceIO *device);
    // A set sends `length` bytes of `buffer` as its payload; a get copies
    // `length` data bytes of the reply into `buffer`. A null buffer sends an
    // all-zero payload or copies nothing.
    int command(int commandClass, int subCommand, char *buffer, int length);
    int transfer(const char *request, int requestLength, char *reply, int replyLength);

    int ipv4_get(char *block19);
    int ipv4_set(const char *block19);
    int wifi_get(char *block180);
    int wifi_set(const char *block180);
    int wifi_aplist_get(char *block340);
    int wifi_state_get(char *state1);
    int softap_get(char *block104);
    int softap_set(const char *block104);
    int wifi_ipv4_get(char *block19);
    int wifi_ipv4_set(const char *block19);
    int savetime_get(char *byte1);
    int savetime_set(const char *byte1);
    int advanced_get(char *block6);
    int advanced_set(const char *block6);
    int machine_info_get(char *block480);
    int password_set(const char *block32);
    int password_get(char *block32);
    int password_check(const char *block32);
    int fusingsc_reset();
    int toner_info_get(char *block40);
    int toner_reset();
    int drum_reset();
    int factory_reset();
    int job_auto_cancel_get(char *byte1);
    int job_auto_cancel_set(const char *byte1);
    int opc_clear();
    int memory_clear();
    int toner_recovery_accept();
    int toner_recovery_cancel();
    int toner_stir_set();
    int copy_set(const char *block12);

    // Offered for completeness; nothing in the panel calls them.
    int copy_get(char *block12);
    int cmd105_2_get(char *block342);
    int cmd105_3_set(const char *block342);
    int cmd107_14_get(char *byte1);
    int cmd107_15_set(const char *byte1);
    int cmd107_17_get(char *byte1);
    int cmd107_18_set(const char *byte1);
    int cmd107_12_set(const char *byte1);
    int cmd107_13_set();
    int cmd107_43_get(char *block32);
    int cmd107_48_set();
    int cmd107_66_get(char *block28);
    int cmd107_69_get(char *block144);
    int cmd107_69_get_short(char *block40);
    int copy_get_defaultPara(char *block12);

private:
    int exchangeOnce(const char *request, int requestLength, char *reply, int replyLength);
    int exchange(int commandClass, int subCommand, const char *payload, char *data, int length);
    int sendByte(int commandClass, int subCommand, char value);
    int setIpv4Block(int commandClass, int subCommand, const char *block19, const char *method);

    DeviceIO *m_device = nullptr; // borrowed from the manager; close() keeps it
    bool m_lastExchangeFailed = false; // the next exchange starts afresh
    bool m_replyCarriesSubCommand = false; // the running exchange is a get
    DeviceIOManager *m_deviceManager;
    PauseFunction m_pause;
};
