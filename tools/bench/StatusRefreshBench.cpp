// One status refresh of the service (savePrintersToFile) with three network
// printers whose address checks are slow (each probe answer takes 300 ms, as
// pings and SNMP over a real network do), while another thread reads the
// status store as fast as it can. Prints how long the refresh held the status
// lock and how long the reads waited for it (target: under 100 ms).
//
//     tests/isolate --keep "$PWD" -- build/tools/bench/bench_status_refresh
#include "store/AddressProbe.h"
#include "store/StatusManager.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start, Clock::time_point end = Clock::now())
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

class SlowProbe : public AddressProbe
{
public:
    std::atomic<Clock::rep> firstCall { 0 };

    bool answersPing(const QString &) override { return slow(true); }
    QString macAddress(const QString &) override
    {
        slow(true);
        return QStringLiteral("02:00:00:00:00:05");
    }
    QString serialNumber(const QString &) override
    {
        slow(true);
        return QStringLiteral("SN-SLOW");
    }
    bool isPrinting(const QString &) override { return slow(true); }
    bool changeAddress(const QString &, const QString &, const QString &, const QString &,
        const QString &) override
    {
        return slow(true);
    }

private:
    bool slow(bool answer)
    {
        Clock::rep none = 0;
        firstCall.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return answer;
    }
};

} // namespace

int main()
{
    QList<Printer_struct> printers;
    for (int i = 0; i < 3; ++i) {
        Printer_struct printer {};
        std::snprintf(printer.name, sizeof printer.name, "Net%d", i);
        std::snprintf(printer.makeAndModel, sizeof printer.makeAndModel, "NORVEL Tessiro M3");
        std::snprintf(
            printer.deviceUri, sizeof printer.deviceUri, "socket://127.0.7.%d:9100", 20 + i);
        printers.append(printer);
        PrinterInfo_struct info {};
        info.printer = printer;
        StatusManager().savePrinterInfoToFile(printer.name, &info);
    }

    SlowProbe probe;
    std::atomic<bool> done { false };
    std::vector<double> waits;
    std::thread reader([&] {
        while (!done) {
            PrinterInfo_struct info {};
            const auto start = Clock::now();
            StatusManager().getPrinterInfoFromFile("Net1", &info);
            waits.push_back(msSince(start));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const auto start = Clock::now();
    StatusManager(probe).savePrintersToFile(printers);
    const double refresh = msSince(start);
    done = true;
    reader.join();

    const double held = msSince(start, Clock::time_point(Clock::duration(probe.firstCall.load())));
    std::sort(waits.begin(), waits.end());
    std::printf("refresh of 3 printers with slow checks: %.0f ms\n", refresh);
    std::printf("status lock held by the refresh: %.2f ms (until the first check began)\n", held);
    std::printf(
        "concurrent status reads: %zu, wait median %.2f ms, max %.2f ms (target < 100 ms)\n",
        waits.size(), waits[waits.size() / 2], waits.back());
    return 0;
}
