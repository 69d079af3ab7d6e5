// One vendor command round trip against the simulated printer on loopback,
// and the time the channel takes to give up on a silent printer.
//
// Run it in a private network namespace (it binds 127.0.0.5:9100):
//   tests/isolate --keep "$PWD" -- build/tools/bench/bench_vendor_roundtrip
//
// The figures to read are the "_median" rows.
#include "DeviceManager.h"
#include "vendor/LShell.h"
#include "net/NetIO.h"
#include "printer-sim/SimPrinter.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr int silentReadWaitMs = 1000;

// Lends one network transport with the chosen waits.
class NetManager : public DeviceIOManager
{
public:
    explicit NetManager(const NetIO::Timeouts &timeouts)
        : net(timeouts)
    { }
    DeviceIO *getDevice(Printer_struct *printer) override
    {
        net.resolve(printer);
        return &net;
    }
    NetIO net;
};

Printer_struct simulatedPrinter()
{
    Printer_struct printer {};
    strcpy(printer.deviceUri, "socket://127.0.0.5");
    return printer;
}

// The sleep-time get (0x107/0): 11 bytes out, 12 back, on an open channel.
void GetCommandRoundTrip(benchmark::State &state)
{
    sim::SimPrinter printer("127.0.0.5");
    if (!printer.start()) {
        state.SkipWithError("the simulated printer did not start");
        return;
    }
    NetManager devices { NetIO::Timeouts() };
    LShell shell(&devices);
    Printer_struct target = simulatedPrinter();
    if (shell.open(&target) != 0) {
        state.SkipWithError("the channel did not open");
        return;
    }
    char byte = 0;
    for (auto _ : state) {
        if (shell.savetime_get(&byte) != 0) {
            state.SkipWithError("the get failed");
            break;
        }
        benchmark::DoNotOptimize(byte);
    }
    shell.close();
}
BENCHMARK(GetCommandRoundTrip)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// A printer that takes the request and never answers: the channel gives up
// after one read wait instead of twenty. The read wait is shortened to
// silentReadWaitMs (the transport's default is 30 s).
void SilentPrinterTimeToFailure(benchmark::State &state)
{
    sim::SimPrinter printer("127.0.0.5");
    if (!printer.start()) {
        state.SkipWithError("the simulated printer did not start");
        return;
    }
    printer.faults().setSilent(0x107, 0);
    NetIO::Timeouts timeouts;
    timeouts.readMs = silentReadWaitMs;
    NetManager devices(timeouts);
    LShell shell(&devices);
    Printer_struct target = simulatedPrinter();
    char byte = 0;
    for (auto _ : state) {
        if (shell.open(&target) != 0) {
            state.SkipWithError("the channel did not open");
            break;
        }
        if (shell.savetime_get(&byte) != -1)
            state.SkipWithError("a silent printer answered");
        shell.close();
    }
    state.counters["read_wait_ms"] = silentReadWaitMs;
}
BENCHMARK(SilentPrinterTimeToFailure)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
