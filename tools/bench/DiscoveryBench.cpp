// One LAN discovery over a /24 with three printers on it: wall time, the
// datagrams discovery sent, and the CPU time it took. The network is the
// interface 127.0.7.1/24 given to discovery, with simulated printers on
// 127.0.7.20 to .22, so run it in a private network namespace:
//
//     tests/isolate -- build/tools/bench/bench_discovery [runs]
//
// Prints one line per run and the median.
#include "net/PrinterDiscovery.h"
#include "printer-sim/SimPrinter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

// OutDatagrams of this namespace's UDP counters.
long udpDatagramsSent()
{
    std::ifstream snmp("/proc/net/snmp");
    std::string line;
    std::vector<std::string> names;
    while (std::getline(snmp, line)) {
        if (line.rfind("Udp:", 0) != 0)
            continue;
        std::istringstream fields(line.substr(4));
        std::vector<std::string> values { std::istream_iterator<std::string>(fields), {} };
        if (names.empty()) {
            names = values;
            continue;
        }
        for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
            if (names[i] == "OutDatagrams")
                return std::atol(values[i].c_str());
        }
    }
    return -1;
}

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

size_t answered(const std::vector<std::unique_ptr<sim::SimPrinter>> &printers)
{
    size_t requests = 0;
    for (const auto &printer : printers)
        requests += printer->journal().entries().size();
    return requests;
}

} // namespace

int main(int argc, char **argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<std::unique_ptr<sim::SimPrinter>> printers;
    for (const char *address : { "127.0.7.20", "127.0.7.21", "127.0.7.22" }) {
        auto printer = std::make_unique<sim::SimPrinter>(address);
        if (!printer->start()) {
            std::fprintf(stderr,
                "bench_discovery: cannot start a printer on %s "
                "(run it through tests/isolate)\n",
                address);
            return 1;
        }
        printers.push_back(std::move(printer));
    }
    const std::vector<Ipv4Interface> lan { Ipv4Interface::make("lo", "127.0.7.1", 24) };
    std::vector<double> walls;
    for (int run = 0; run < runs; ++run) {
        for (const auto &printer : printers)
            printer->journal().clear();
        const long sentBefore = udpDatagramsSent();
        const double cpuBefore = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        DiscoveredPrinter *list = nullptr;
        int count = 0;
        discoverPrintersOn(lan, &list, &count);
        const double wall
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = cpuSeconds() - cpuBefore;
        freeDiscoveredPrinters(list);
        // The namespace's count holds the printers' answers too.
        const long sent = udpDatagramsSent() - sentBefore - long(answered(printers));
        std::printf("run %d: %d printers found, wall %.3f s, %ld datagrams sent, CPU %.3f s "
                    "(the simulated printers' share included)\n",
            run + 1, count, wall, sent, cpu);
        walls.push_back(wall);
    }
    std::sort(walls.begin(), walls.end());
    std::printf("median wall time: %.3f s\n", walls[walls.size() / 2]);
    return 0;
}
