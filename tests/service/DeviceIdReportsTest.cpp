// The device-id reports of the request socket: a report with a status, for
// a queue the service serves, becomes that queue's stored status; every
// other report leaves the status file exactly as it was.
#include "DeviceIdReports.h"
#include "files/UIConfig.h"
#include "store/SettingsFile.h"
#include "store/StatusFile.h"
#include "store/StatusManager.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

namespace {

Printer_struct queue(const char *name)
{
    Printer_struct printer {};
    std::snprintf(printer.name, sizeof printer.name, "%s", name);
    std::snprintf(printer.makeAndModel, sizeof printer.makeAndModel, "NORVEL Tessiro M3 Series");
    std::snprintf(printer.deviceUri, sizeof printer.deviceUri, "usb://NORVEL/Tessiro%%20M3");
    return printer;
}

// A device id whose status block holds this black toner level (byte 0) and
// zeros after it.
std::string deviceIdWithToner(int level)
{
    const char block[3] = { char(level), 0, 0 };
    return "MFG:NORVEL;MDL:Tessiro M3;STS:" + QByteArray(block, 3).toBase64().toStdString() + ";";
}

// Every printer of the status file's records with its black toner level
// (-1 when no status is stored): the whole file, whatever name a record
// went under.
std::map<std::string, int> storedToner()
{
    const SettingsFile::Keys keys = SettingsFile(UIConfig::status_file).read();
    const QString records = QString::fromLatin1(printerinfoKey);
    std::map<std::string, int> printers;
    for (auto key = keys.begin(); key != keys.end(); ++key) {
        if (!key.key().startsWith(records))
            continue;
        // <name>/printer/<field> or <name>/status/<field>; a name may hold '/'.
        const QString rest = key.key().mid(records.size());
        const int fieldSlash = rest.lastIndexOf(QLatin1Char('/'));
        const int groupSlash
            = fieldSlash > 0 ? rest.lastIndexOf(QLatin1Char('/'), fieldSlash - 1) : -1;
        const std::string name = rest.left(std::max(groupSlash, 0)).toStdString();
        printers.emplace(name, -1);
        if (rest.mid(groupSlash + 1) == QLatin1String("status/TonelStatusLevelK"))
            printers[name] = key.value().toInt();
    }
    return printers;
}

} // namespace

TEST(DeviceIdReports, OnlyAServedQueuesStatusIsStored)
{
    struct Case
    {
        const char *what;
        const char *printer;
        std::string deviceId;
        std::map<std::string, int> stored;
    };
    const Case cases[] = {
        { "a served queue's status", "Office", deviceIdWithToner(35), { { "Office", 35 } } },
        { "the other served queue, stored for the first time", "Lab", deviceIdWithToner(20),
            { { "Office", 60 }, { "Lab", 20 } } },
        { "a queue the service does not serve", "Elsewhere", deviceIdWithToner(35),
            { { "Office", 60 } } },
        { "a served queue's name in other case", "office", deviceIdWithToner(35),
            { { "Office", 60 } } },
        { "no name", "", deviceIdWithToner(35), { { "Office", 60 } } },
        { "a device id without a status field", "Office", "MFG:NORVEL;MDL:Tessiro M3;",
            { { "Office", 60 } } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(UIConfig::status_file);
        PrinterInfo_struct office {};
        office.printer = queue("Office");
        office.printer.isConnected = true;
        office.status.TonelStatusLevelK = 60;
        ASSERT_EQ(StatusManager().savePrinterInfoToFile("Office", &office), 0);
        {
            DeviceIdReports reports([] {
                return QList<Printer_struct> { queue("Office"), queue("Lab") };
            });
            reports.set_device_id(QString::fromUtf8(c.printer), QString::fromStdString(c.deviceId));
        } // the writer stores what waits before it ends
        EXPECT_EQ(storedToner(), c.stored);
    }
}
