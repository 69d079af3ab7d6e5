// How long the multi-host device-id query takes for ten printers that all
// answer; it must end as soon as the last one has, far inside its budget of
// (10 + 4) s. The printers are simulated on 127.0.0.10 to 127.0.0.19, port
// 161, so run it in an isolated network namespace:
//
//     tests/isolate -- build/tools/bench/bench_snmp_query
//
// The line ending in "_median" gives the figure (target: under 50 ms).
#include "printer-sim/SimPrinter.h"
#include "net/SnmpClient.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPrinters = 10;

struct Hosts
{
    std::vector<std::string> addresses;
    std::vector<const char *> texts;
};

Hosts &hosts()
{
    static Hosts h;
    return h;
}

void countReply(const char *, const char *, int, void *userData)
{
    ++*static_cast<int *>(userData);
}

void BM_QueryTenPrinters(benchmark::State &state)
{
    Hosts &h = hosts();
    char buffer[1024];
    for (auto _ : state) {
        int replies = 0;
        const int result = snmpQueryDeviceIdV4(
            h.texts.data(), int(h.texts.size()), buffer, int(sizeof buffer), countReply, &replies);
        if (result != 0 || replies != kPrinters) {
            state.SkipWithError("not every printer answered");
            break;
        }
    }
}
BENCHMARK(BM_QueryTenPrinters)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    std::vector<std::unique_ptr<sim::SimPrinter>> printers;
    for (int i = 0; i < kPrinters; ++i) {
        const std::string address = "127.0.0." + std::to_string(10 + i);
        auto printer = std::make_unique<sim::SimPrinter>(address);
        if (!printer->start()) {
            std::fprintf(stderr,
                "bench_snmp_query: cannot start a printer on %s "
                "(run it through tests/isolate)\n",
                address.c_str());
            return 1;
        }
        printers.push_back(std::move(printer));
        hosts().addresses.push_back(address);
    }
    for (const std::string &address : hosts().addresses)
        hosts().texts.push_back(address.c_str());

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
