// The writer of the device-id reports: every report posted is stored, the
// newest per printer, and a post never waits for the status lock, which
// the writer's thread waits for instead.
#include "DeviceIdWriter.h"
#include "files/FileLocker.h"
#include "files/UIConfig.h"
#include "store/StatusManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

PrinterInfo_struct report(const char *name, int tonerLevel)
{
    PrinterInfo_struct info {};
    std::snprintf(info.printer.name, sizeof info.printer.name, "%s", name);
    std::snprintf(
        info.printer.makeAndModel, sizeof info.printer.makeAndModel, "NORVEL Tessiro M3 Series");
    info.printer.status = 0;
    info.printer.isConnected = true;
    info.status.TonelStatusLevelK = tonerLevel;
    return info;
}

// The stored toner level of the printer, or -1 when nothing is stored.
int storedToner(const char *name)
{
    PrinterInfo_struct info {};
    if (StatusManager().getPrinterInfoFromFile(name, &info) != 0)
        return -1;
    return info.status.TonelStatusLevelK;
}

} // namespace

TEST(DeviceIdWriter, EveryPrinterStoredWithItsNewestReport)
{
    // A writer that never ran still stores at its end what it was given.
    for (const bool started : { true, false }) {
        SCOPED_TRACE(started ? "started after the posts" : "never started");
        ::unlink(UIConfig::status_file);
        {
            DeviceIdWriter writer;
            writer.post(report("Office", 10));
            writer.post(report("Office", 20));
            writer.post(report("Office-copy", 30));
            if (started)
                writer.start();
        }
        EXPECT_EQ(storedToner("Office"), 20);
        EXPECT_EQ(storedToner("Office-copy"), 30);
    }
}

TEST(DeviceIdWriter, PostsWhileTheStatusLockIsHeld)
{
    ::unlink(UIConfig::status_file);
    auto writer = std::make_unique<DeviceIdWriter>();
    writer->start();
    {
        // Another holder of the status lock (a long store of the refresh
        // loop): a post that waited for it would never return here.
        FileLocker holder;
        ASSERT_EQ(holder.lockOwn(UIConfig::status_lock_file, true, true), 0);
        writer->post(report("Office", 10));
        writer->post(report("Office", 40));
        writer->post(report("Lab", 50));
        holder.unlock();
    }
    writer.reset();
    EXPECT_EQ(storedToner("Office"), 40);
    EXPECT_EQ(storedToner("Lab"), 50);
}
