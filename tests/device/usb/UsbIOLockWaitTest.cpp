// One real-time run of the bound on waiting for /tmp/.stm_lock: another
// program holds it for good, and an open with the shipped wait gives up with
// 256 after about 30 seconds, holding nothing.
#include "support/FakeUsbDeviceManager.h"
#include "support/FakeUsbLibrary.h"
#include "files/UIConfig.h"
#include "UsbHolder.h"
#include "usb/UsbIO.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace {

bool noQueuePrinting(const char *)
{
    return false;
}

TEST(UsbLockWait, ShippedBoundIsAboutThirtySeconds)
{
    FakeUsbLibrary bus;
    bus.plug(FakeUsbDevice());
    UsbIO::Arbitration shipped;
    EXPECT_EQ(shipped.lockWaitMs, 30000);
    shipped.queueBusy = noQueuePrinting;
    UsbIO usb(bus, shipped);
    ASSERT_EQ(usb.resolve("usb://NORVEL/Tessiro%20M3"), 0);

    UsbHolder holder({ QStringLiteral("stm"), QStringLiteral("0") });
    ASSERT_TRUE(holder.ready());
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(usb.open(0), UIConfig::usb_error_usb_locked);
    EXPECT_GE(timer.elapsed(), 30000);
    EXPECT_LT(timer.elapsed(), 32000);
    EXPECT_EQ(bus.openHandles(), 0);
    EXPECT_EQ(bus.initDepth(), 0);
}

} // namespace
