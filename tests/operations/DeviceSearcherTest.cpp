// The printer search's rules on CUPS records, without a scheduler: which
// queues become printer-list entries and what each entry carries. The same
// search against a private cupsd is in WorkerCupsTest.
#include "DeviceSearcher.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Passes the search's model check. One of the cases below passes in lower case and without the
// last word, so the check ignores case and does not need the whole text.
const char *const supported = "NORVEL Tessiro M3 Series";

// The struct starts zeroed and each copy stops one byte short of its field, so the texts are
// terminated and longer ones are cut.
Printer_struct record(const char *name, const char *model, const char *uri, bool isDefault = false)
{
    Printer_struct printer {};
    strncpy(printer.name, name, sizeof printer.name - 1);
    strncpy(printer.makeAndModel, model, sizeof printer.makeAndModel - 1);
    strncpy(printer.deviceUri, uri, sizeof printer.deviceUri - 1);
    printer.isDefault = isDefault;
    return printer;
}

// The list must point to a vector of UIStruct_device, since the cast cannot check it. The device
// is copied, so it need not outlive the call.
void collect(UIStruct_device *device, void *list)
{
    static_cast<std::vector<UIStruct_device> *>(list)->push_back(*device);
}

// What the search hands the dispatcher for one record.
std::vector<UIStruct_device> searched(Printer_struct printer)
{
    std::vector<UIStruct_device> found;
    SearchHandler handler { &found, collect };
    EXPECT_EQ(callback_getPrinters(&handler, &printer), 1) << "the enumeration always goes on";
    return found;
}

} // namespace

TEST(SearchRules, WhichQueuesAreListed)
{
    struct Case
    {
        const char *what;
        const char *model;
        const char *uri;
        bool listed;
    } cases[] = {
        { "network printer by IPv4", supported, "socket://127.0.0.5:9100", true },
        { "USB printer", supported, "usb://NORVEL/Tessiro%20M3?serial=1", true },
        { "IPv6 link-local host", supported, "socket://[fe80::1%25eth0]:9100", false },
        { "link-local text deeper in the URI", supported, "ipp://h/x://[fe80::1]", false },
        { "IPv6 global host", supported, "socket://[2001:db8::5]:9100", true },
        { "unsupported model", "Acme P100", "socket://127.0.0.5:9100", false },
        { "model named in other case", "norvel tessiro m3", "socket://127.0.0.5:9100", true },
        { "no model at all", "", "socket://127.0.0.5:9100", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(searched(record("q", c.model, c.uri)).size(), c.listed ? 1u : 0u);
    }
}

TEST(SearchRules, WhatAnEntryCarries)
{
    std::vector<UIStruct_device> found
        = searched(record("B\xc3\xbcro", supported, "socket://127.0.0.5:9100", true));
    ASSERT_EQ(found.size(), 1u);
    // Refers into the vector, so it must not be used after found is assigned again below.
    const UIStruct_device &office = found[0];
    EXPECT_EQ(office.name, QStringLiteral("Büro"));
    EXPECT_EQ(office.url, QStringLiteral("socket://127.0.0.5:9100"));
    EXPECT_EQ(office.model, QString::fromLatin1(supported));
    EXPECT_TRUE(office.is_default);
    EXPECT_FALSE(office.online) << "the dispatcher's probe decides that";
    // The supported family has every capability bit (0x7E).
    EXPECT_TRUE(office.mfp && office.support_duplex && office.support_wifi && office.support_net
        && office.support_safe && office.is_dark);

    found = searched(record("desk", supported, "usb://NORVEL/Tessiro%20M3"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FALSE(found[0].is_default);

    // A field that fills its whole width has no terminator: it ends with
    // the field, never in the next one.
    Printer_struct full = record("", supported, "socket://127.0.0.5:9100");
    // record() leaves a zero at the end of the field, so the full width has to be written over it
    // here. The name expected back is as long as the field.
    memset(full.name, 'n', sizeof full.name);
    found = searched(full);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, QString(int(sizeof full.name), QLatin1Char('n')));
}

TEST(SearchRules, MissingPartsAreSkipped)
{
    std::vector<UIStruct_device> found;
    SearchHandler handler { &found, collect };
    EXPECT_EQ(callback_getPrinters(&handler, nullptr), 1);
    // A record that would be listed, so the missing handler or callback is the sole reason nothing
    // is found.
    Printer_struct printer = record("q", supported, "socket://127.0.0.5:9100");
    EXPECT_EQ(callback_getPrinters(nullptr, &printer), 1);
    SearchHandler noCallback { &found, nullptr };
    EXPECT_EQ(callback_getPrinters(&noCallback, &printer), 1);
    EXPECT_TRUE(found.empty());
}

TEST(SearchRules, NoSchedulerFindsNothing)
{
    // A value that starts with a slash makes CUPS use a local socket. It is set before the search
    // and stays set for the rest of the process.
    qputenv("CUPS_SERVER", "/tmp/no-scheduler/cups.sock");
    std::vector<UIStruct_device> found;
    DeviceSearcher searcher;
    // An unreachable scheduler gives the count 0, the same as having no printers, and the callback
    // is not called.
    EXPECT_EQ(searcher.searchPrinters(collect, &found), 0);
    EXPECT_TRUE(found.empty());
}
