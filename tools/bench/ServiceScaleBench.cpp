// The status service's refresh loop at scale: N simulated network printers
// (127.0.1.1, 127.0.1.2, ..., one SNMP agent each), a private CUPS scheduler
// with one queue per printer, and the service's status thread with its
// workers, run for a while. Prints, per size:
//   - status age: the longest and the mean time between two device-id
//     queries that reached one printer (every printer's status is refreshed
//     once per refresh, so this is the refresh period as a printer sees it);
//   - the status lock: the longest and the mean time a reader of the status
//     file waited for it and read one record;
//   - refreshes done and worker posts replaced before they were served (a
//     worker keeps at most one waiting post, so nothing piles up);
//   - resident memory at the start and end of the run, and its peak;
//   - CPU time per 6 s cycle per printer (the whole process: the simulated
//     printers' answers are included, so this is an upper bound).
//
// Run it in a private network namespace (it binds 127.0.1.x):
//   tests/isolate --keep "$PWD" -- build/tools/bench/service_scale [--printers N] [--seconds S]
// Without --printers it runs 10, 100 and 256 printers in turn; S defaults to 600.
#include "StatusSaver.h"
#include "printer-sim/SimPrinter.h"
#include "store/StatusManager.h"
#include "support/CupsFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

double cpuSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// When the device-id queries reach each printer.
class QueryGaps
{
public:
    void seen(int printer)
    {
        const Clock::time_point now = Clock::now();
        std::lock_guard<std::mutex> guard(mutex);
        Printer &p = printers[printer];
        if (p.count > 0) {
            const double gap = msBetween(p.last, now);
            // Replies to one query's resends arrive together: one refresh.
            if (gap < 500)
                return;
            p.longest = std::max(p.longest, gap);
            p.total += gap;
            ++p.gaps;
        }
        p.last = now;
        ++p.count;
    }

    void report(int expected) const
    {
        std::lock_guard<std::mutex> guard(mutex);
        double longest = 0, total = 0;
        long gaps = 0;
        int reached = 0;
        for (const auto &[index, p] : printers) {
            longest = std::max(longest, p.longest);
            total += p.total;
            gaps += p.gaps;
            reached += p.count > 0 ? 1 : 0;
        }
        std::printf("  status age: longest %.0f ms, mean %.0f ms (%d of %d printers queried)\n",
            longest, gaps ? total / double(gaps) : 0.0, reached, expected);
    }

private:
    struct Printer
    {
        Clock::time_point last;
        long count = 0;
        double longest = 0;
        double total = 0;
        long gaps = 0;
    };
    mutable std::mutex mutex;
    std::map<int, Printer> printers;
};

std::string addressOf(int index)
{
    return "127.0." + std::to_string(1 + index / 250) + "." + std::to_string(1 + index % 250);
}

bool run(int count, int seconds)
{
    std::printf("%d printers, %d s\n", count, seconds);
    std::fflush(stdout);
    CupsFixture cups(60000);
    if (!cups.isRunning()) {
        std::fprintf(stderr, "no private cupsd\n");
        return false;
    }
    QueryGaps gaps;
    std::vector<std::unique_ptr<sim::SimPrinter>> printers;
    for (int i = 0; i < count; ++i) {
        const std::string address = addressOf(i);
        auto printer = std::make_unique<sim::SimPrinter>(address, 0);
        // Only the SNMP device-id queries count (the serial number is asked
        // with another request).
        printer->journal().setSink([&gaps, i](const sim::JournalEntry &entry) {
            if (entry.channel == "snmp")
                gaps.seen(i);
        });
        if (!printer->start())
            return false;
        if (!cups.addQueue(QStringLiteral("P%1").arg(i),
                QStringLiteral("socket://%1:9100").arg(QString::fromStdString(address)))) {
            std::fprintf(stderr, "lpadmin refused queue %d\n", i);
            return false;
        }
        printers.push_back(std::move(printer));
    }

    std::atomic<bool> reading { true };
    double longestRead = 0, totalRead = 0;
    long reads = 0;
    std::thread reader([&] {
        while (reading) {
            const Clock::time_point start = Clock::now();
            PrinterInfo_struct info {};
            StatusManager().getPrinterInfoFromFile("P0", &info);
            const double ms = msBetween(start, Clock::now());
            longestRead = std::max(longestRead, ms);
            totalRead += ms;
            ++reads;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });

    const long rssStart = residentKb();
    long rssPeak = rssStart;
    const double cpuStart = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    int refreshes = 0;
    int replaced = 0;
    double elapsed = 0;
    double cpu = 0;
    QElapsedTimer stopping;
    {
        StatusSaver saver;
        saver.start();
        while (timer.elapsed() < qint64(seconds) * 1000) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            rssPeak = std::max(rssPeak, residentKb());
            for (auto &printer : printers)
                printer->journal().clear();
        }
        refreshes = saver.refreshCount();
        replaced = saver.replacedPosts();
        elapsed = double(timer.elapsed()) / 1000.0;
        cpu = cpuSeconds() - cpuStart;
        stopping.start();
    }
    const qint64 stopMs = stopping.elapsed();
    reading = false;
    reader.join();

    gaps.report(count);
    std::printf("  status lock: longest wait+read %.1f ms, mean %.2f ms (%ld reads)\n", longestRead,
        reads ? totalRead / double(reads) : 0.0, reads);
    std::printf("  refreshes %d, worker posts replaced before served %d; stopping took %lld ms\n",
        refreshes, replaced, static_cast<long long>(stopMs));
    std::printf("  resident memory: %ld kB at start, %ld kB at end, peak %ld kB\n", rssStart,
        residentKb(), rssPeak);
    std::printf("  CPU time per 6 s cycle per printer: %.3f ms (%.1f s in %.0f s)\n",
        cpu * 1000.0 / (elapsed / 6.0) / double(count), cpu, elapsed);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The address watch's diagnostics would bury the figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    int seconds = 600;
    std::vector<int> sizes = { 10, 100, 256 };
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--printers") == 0)
            sizes = { std::atoi(argv[i + 1]) };
    }
    for (int count : sizes) {
        if (count < 1 || count > 1000 || !run(count, seconds))
            return 1;
    }
    return 0;
}
