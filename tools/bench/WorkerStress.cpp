// The dispatcher under load, as the panel runs it: the Worker's slots in a
// command thread fed by queued signals from the main (GUI) thread, its
// one-second status poll in its own thread, the simulated printer on
// 127.0.0.5 and a private CUPS scheduler with one queue for it.
//
// Run it in a private network namespace (it binds 127.0.0.5):
//   tests/isolate --keep "$PWD" -- build/tools/bench/worker_stress [options]
//
//   --commands N   a burst of N screen commands while the poll runs (default 1000)
//   --seconds S    then S seconds of mixed commands, printer searches and the
//                  GUI thread's direct calls (default 0; the ThreadSanitizer run)
//   --idle S       then S seconds without commands: status answers, device
//                  reads and CPU time of the idle poll (default 0)
//
// Prints one line per phase with its figures.
#include "support/CupsFixture.h"
#include "printer-sim/SimPrinter.h"
#include "Worker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <future>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// Stands where the panel's relay object stands: sends commands to the
// worker's thread and counts what comes back, in the main thread.
class Relay : public QObject
{
    Q_OBJECT
public:
    int answers = 0; // answers to the screen commands
    int statusAnswers = 0; // status answers (the poll's among them)
    int busyAnswers = 0;
    int failedAnswers = 0; // neither done nor refused on purpose (CMD_UserCenter)

signals:
    void cmdToWorker(int cmd, QString printer_name, QVariant data);

public slots:
    void onResult(int cmd, int result, QVariant)
    {
        if (cmd == UIStruct::CMD_GetStatus) {
            ++statusAnswers;
            return;
        }
        if (cmd == UIStruct::CMD_IsRetry)
            return;
        ++answers;
        if (result == 4)
            ++busyAnswers;
        if (result != 0 && cmd != UIStruct::CMD_UserCenter)
            ++failedAnswers;
    }
};

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop until the condition holds or the time is up; it
// sleeps in the loop between events, so it costs no CPU time of its own.
bool spinUntil(const std::function<bool()> &done, int ms)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(5);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    if (!done())
        loop.exec();
    return done();
}

void idleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Device reads: one status read sends its SNMP requests back to back, so
// requests less than half a second apart belong to one read.
size_t deviceReads(sim::SimPrinter &printer, std::chrono::steady_clock::time_point since)
{
    size_t reads = 0;
    std::chrono::steady_clock::time_point last {};
    for (const sim::JournalEntry &entry : printer.journal().entries()) {
        if (entry.channel != "snmp" || entry.time < since)
            continue;
        if (reads == 0 || entry.time - last > std::chrono::milliseconds(500))
            ++reads;
        last = entry.time;
    }
    return reads;
}

int argument(int argc, char **argv, const char *name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (strcmp(argv[i], name) == 0)
            return atoi(argv[i + 1]);
    }
    return fallback;
}

// The screen commands of the burst: reads and sets the settings screens send.
const int mix[] = { UIStruct::CMD_GetSavetime, UIStruct::CMD_GetJobAutoCancel,
    UIStruct::CMD_SetSavetime, UIStruct::CMD_GetIpv4, UIStruct::CMD_GetSoftap,
    UIStruct::CMD_ResetToner, UIStruct::CMD_GetAdvancedSettings1, UIStruct::CMD_UserCenter };

QVariant payloadFor(int cmd)
{
    if (cmd == UIStruct::CMD_SetSavetime) {
        UIStruct_savetime savetime;
        savetime.sleeptime = 15;
        return QVariant::fromValue(savetime);
    }
    return QVariant();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int commands = argument(argc, argv, "--commands", 1000);
    const int seconds = argument(argc, argv, "--seconds", 0);
    const int idleSeconds = argument(argc, argv, "--idle", 0);

    CupsFixture cups;
    sim::SimPrinter printer("127.0.0.5");
    if (!cups.isRunning() || !printer.start()
        || !cups.addQueue(QStringLiteral("office"), QStringLiteral("socket://127.0.0.5:9100"))) {
        fprintf(stderr, "worker_stress: no scheduler or printer (run it through tests/isolate)\n");
        return 2;
    }

    UIStruct::registerTypes();
    Relay relay;
    QThread commandThread;
    Worker::Options options;
    options.devicePause = [](int) {}; // the printer needs no pauses between commands
    auto *worker = new Worker(std::move(options));
    worker->moveToThread(&commandThread);
    QObject::connect(&relay, &Relay::cmdToWorker, worker,
        QOverload<int, QString, QVariant>::of(&Worker::cmdFromUi));
    QObject::connect(
        worker, QOverload<int, int, QVariant>::of(&Worker::cmdResult), &relay, &Relay::onResult);
    // The last thing the command thread does is keep this promise: a
    // hand-over every tool sees (ThreadSanitizer cannot see QThread::wait).
    // Made before the thread starts, which orders it for the tool too.
    std::promise<void> commandThreadDone;
    QObject::connect(
        &commandThread, &QThread::finished, worker, [&] { commandThreadDone.set_value(); },
        Qt::DirectConnection);
    commandThread.start();

    const auto send
        = [&](int cmd, const QString &name = QString(), const QVariant &data = QVariant()) {
              emit relay.cmdToWorker(cmd, name, data);
          };
    // Choose the printer as the screens do: search, then select.
    send(UIStruct::CMD_GetPrinters);
    send(UIStruct::CMD_SetCurrentPrinter, QStringLiteral("office"));
    if (!spinUntil([&] { return relay.answers >= 2; }, 30000)) {
        fprintf(stderr, "worker_stress: the printer was not selected\n");
        return 1;
    }

    // The burst.
    relay.answers = 0;
    relay.statusAnswers = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < commands; ++i) {
        const int cmd = mix[size_t(i) % (sizeof mix / sizeof *mix)];
        send(cmd, QStringLiteral("office"), payloadFor(cmd));
    }
    spinUntil([&] { return relay.answers >= commands; }, 600000);
    printf("burst: %d commands sent, %d answered (%d failed, %d busy), %lld ms, %d status "
           "answers meanwhile\n",
        commands, relay.answers, relay.failedAnswers, relay.busyAnswers, clock.elapsed(),
        relay.statusAnswers);
    int failures = relay.answers == commands ? 0 : 1;

    if (seconds > 0) {
        // Everything at once: commands, searches, re-selections, and the GUI
        // thread's direct calls into the worker.
        relay.answers = 0;
        int sent = 0;
        int rounds = 0;
        clock.restart();
        while (clock.elapsed() < seconds * 1000LL) {
            for (int i = 0; i < 50; ++i, ++sent) {
                const int cmd = mix[size_t(sent) % (sizeof mix / sizeof *mix)];
                send(cmd, QStringLiteral("office"), payloadFor(cmd));
            }
            if (rounds % 10 == 0) {
                send(UIStruct::CMD_GetPrinters);
                send(UIStruct::CMD_SetCurrentPrinter, QStringLiteral("office"));
                send(UIStruct::CMD_UpdataCurrentPrinter);
                send(UIStruct::CMD_IsRetry);
                sent += 2; // the last two send no answer
            }
            if (rounds % 20 == 5)
                worker->changIpByPrinterName(QStringLiteral("127.0.0.5"));
            worker->cancel();
            spinUntil([&] { return relay.answers >= sent; }, 60000);
            ++rounds;
        }
        printf("mixed: %d s, %d commands sent, %d answered, %d rounds\n", seconds, sent,
            relay.answers, rounds);
        failures += relay.answers == sent ? 0 : 1;
    }

    if (idleSeconds > 0) {
        idleFor(1500); // let the last commands settle
        relay.statusAnswers = 0;
        const auto since = std::chrono::steady_clock::now();
        const double cpuBefore = cpuSeconds();
        clock.restart();
        idleFor(idleSeconds * 1000);
        const double wall = clock.elapsed() / 1000.0;
        const double cpu = cpuSeconds() - cpuBefore;
        printf("idle: %.1f s, %d status answers, %zu device reads, CPU %.3f s = %.3f %% of one "
               "core (the simulated printer included)\n",
            wall, relay.statusAnswers, deviceReads(printer, since), cpu, 100.0 * cpu / wall);
    }

    commandThread.quit();
    commandThreadDone.get_future().wait();
    commandThread.wait();
    delete worker;
    return failures;
}

#include "WorkerStress.moc"
