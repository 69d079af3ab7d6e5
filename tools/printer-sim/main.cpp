// printer-sim: serves one simulated printer on a loopback address until
// SIGINT or SIGTERM, for scripts and manual runs of the panel and service.
#include "PrinterStates.h"
#include "SimPrinter.h"
#include "SocketAddress.h"
#include "StateControl.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

const char usage[]
    = "usage: printer-sim --addr ADDRESS [--vendor-port N] [--snmp-port N] [--scanner-port N]\n"
      "                   [--community TEXT] [--serial TEXT] [--state NAME] [--toner N]\n"
      "                   [--printer-status N] [--device-id TEXT] [--journal FILE]\n"
      "                   [--control stdin]\n"
      "ADDRESS must lie in 127.0.0.0/8 or be ::1. --toner and --printer-status change\n"
      "the state's bytes. With --control stdin the printer takes one command a line\n"
      "from its standard input and answers each with \"ok\" or \"error: REASON\":\n"
      "  state NAME, toner N, printer-status N   change the status it reports\n"
      "  off, on                                 switch it off (no port answers,\n"
      "                                          settings kept) and on again\n"
      "States:\n";

// Serves both --help, on standard output, and a bad command line, on standard error.
void printUsage(FILE *to)
{
    std::fputs(usage, to);
    for (const sim::NamedState &state : sim::namedStates())
        std::fprintf(to, "  %-16s %s\n", state.name, state.description);
}

// Accepts a plain decimal number from 0 to max. On failure value may already have been
// overwritten, so callers must go by the return value.
bool parseNumber(const char *text, unsigned long max, unsigned long &value)
{
    // strtoul would turn "-1" into a huge number instead of failing, and would read an empty text
    // as 0 with nothing left over.
    if (!*text || *text == '-' || *text == '+')
        return false;
    char *end = nullptr;
    // strtoul sets errno on overflow but does not reset it on success, so an old error has to be
    // cleared first.
    errno = 0;
    value = std::strtoul(text, &end, 10);
    return errno == 0 && *end == '\0' && value <= max;
}

// The command line as parsed. An empty optional leaves the printer's own value alone, which keeps
// "--toner 0" distinct from no --toner at all. Ports stay unsigned long to suit parseNumber(),
// whose limit of 65535 makes the later narrowing lossless.
struct Options
{
    std::string address = "127.0.0.5";
    unsigned long vendorPort = sim::SimPrinter::defaultVendorPort;
    unsigned long snmpPort = sim::SimPrinter::defaultSnmpPort;
    unsigned long scannerPort = sim::SimPrinter::defaultScannerPort;
    std::optional<std::string> community;
    std::optional<std::string> serial;
    const sim::NamedState *state = nullptr;
    std::optional<unsigned long> toner;
    std::optional<unsigned long> printerStatus;
    std::optional<std::string> deviceId;
    std::optional<std::string> journal;
    bool control = false;
};

// Takes the arguments in pairs of name and value and stops at the first bad one. A repeated option
// overrides the earlier one.
bool parseOptions(int argc, char **argv, Options &options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // Tested before the name is looked at, so even an unknown option at the end is reported as
        // lacking a value.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "printer-sim: %s needs a value\n", name.c_str());
            return false;
        }
        const char *value = argv[++i];
        unsigned long number = 0;
        if (name == "--addr") {
            options.address = value;
        } else if (name == "--community") {
            options.community = value;
        } else if (name == "--serial") {
            options.serial = value;
        } else if (name == "--device-id") {
            options.deviceId = value;
        } else if (name == "--journal") {
            options.journal = value;
        } else if (name == "--control" && std::strcmp(value, "stdin") == 0) {
            // The value is part of the condition, so anything other than "stdin" falls through to
            // the bad option message, as do unknown state names and numbers out of range.
            options.control = true;
        } else if (name == "--state" && sim::stateNamed(value)) {
            options.state = sim::stateNamed(value);
        } else if ((name == "--vendor-port" || name == "--snmp-port" || name == "--scanner-port")
            && parseNumber(value, 65535, number)) {
            (name == "--vendor-port"        ? options.vendorPort
                    : name == "--snmp-port" ? options.snmpPort
                                            : options.scannerPort)
                = number;
        } else if ((name == "--toner" || name == "--printer-status")
            && parseNumber(value, 255, number)) {
            (name == "--toner" ? options.toner : options.printerStatus) = number;
        } else {
            std::fprintf(stderr, "printer-sim: bad option %s %s\n", name.c_str(), value);
            return false;
        }
    }
    return true;
}

// One line per request: steady-clock seconds, channel, connection, request bytes in hex.
sim::Journal::Sink journalFile(int fd)
{
    // The sink only copies the descriptor number; the file must stay open for as long as entries
    // can arrive. Steady-clock times are good for intervals between lines, not as a date.
    return [fd](const sim::JournalEntry &entry) {
        const double seconds = std::chrono::duration<double>(entry.time.time_since_epoch()).count();
        char head[64];
        std::snprintf(
            head, sizeof head, "%.6f %s %u ", seconds, entry.channel.c_str(), entry.connection);
        const std::string line = head + sim::hexText(entry.bytes) + "\n";
        // One write per line: O_APPEND keeps lines whole even with several writers.
        if (write(fd, line.data(), line.size()) != ssize_t(line.size()))
            std::fprintf(stderr, "printer-sim: journal write failed: %s\n", std::strerror(errno));
    };
}

// Until SIGINT or SIGTERM; with `control`, carries out the commands of
// standard input, one a line, answering each on standard output. Only the
// process that started the printer holds its standard input.
void serve(sim::SimPrinter &printer, const sigset_t &signals, bool control)
{
    // signalfd delivers only signals that are already blocked, which main() sees to before
    // calling. Having them as a descriptor lets one poll() wait for signals and commands together.
    const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
    if (signalFd < 0) {
        // Without a signalfd the printer still runs until a signal arrives, but standard input is
        // not read, even with control set.
        int signal = 0;
        sigwait(&signals, &signal);
        return;
    }
    sim::StateControl commands(printer);
    std::string pending;
    bool reading = control;
    for (;;) {
        pollfd fds[2] = { { signalFd, POLLIN, 0 }, { STDIN_FILENO, POLLIN, 0 } };
        // With reading off only the signal descriptor is polled; an input at its end would
        // otherwise wake poll() again and again.
        if (poll(fds, reading ? 2 : 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Looked at before the input, so a signal ends the loop even when commands are waiting.
        if (fds[0].revents)
            break;
        if (!reading || !fds[1].revents)
            continue;
        char buffer[512];
        const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            // The end of the commands is not the end of the printer.
            reading = false;
            continue;
        }
        // A read may end in the middle of a line or hold several. From "off\non" the first command
        // runs at once, and "on" stays in pending until its newline arrives.
        pending.append(buffer, std::size_t(count));
        for (std::size_t end = pending.find('\n'); end != std::string::npos;
             end = pending.find('\n')) {
            // An empty reason means the command succeeded.
            const std::string reason = commands.apply(pending.substr(0, end));
            pending.erase(0, end + 1);
            std::printf("%s\n", reason.empty() ? "ok" : ("error: " + reason).c_str());
            // Standard output to a pipe is fully buffered, so without the flush a script waiting
            // for its answer would hang.
            std::fflush(stdout);
        }
    }
    close(signalFd);
}

} // namespace

// Exits with 0 after a signal or --help, 2 for a command line it will not serve, and 1 when the
// journal cannot be opened or the printer does not start.
int main(int argc, char **argv)
{
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        printUsage(stdout);
        return 0;
    }
    Options options;
    if (!parseOptions(argc, argv, options)) {
        printUsage(stderr);
        return 2;
    }
    // Checked before the printer is even constructed, so no other address gets as far as start().
    if (!sim::SocketAddress::isLoopback(options.address)) {
        std::fprintf(stderr, "printer-sim: refusing %s: only 127.0.0.0/8 and ::1 are served\n",
            options.address.c_str());
        return 2;
    }

    sim::SimPrinter printer(options.address, uint16_t(options.vendorPort),
        uint16_t(options.snmpPort), uint16_t(options.scannerPort));
    if (options.community)
        printer.snmpAgent().setCommunity(*options.community);
    if (options.serial)
        printer.status().setSerial(*options.serial);
    // The named state goes first, so that --toner and --printer-status override its bytes instead
    // of being overwritten by it.
    if (options.state)
        sim::show(printer.status(), options.state->state);
    if (options.toner)
        printer.status().setTonerK(uint8_t(*options.toner));
    if (options.printerStatus)
        printer.status().setPrinterStatus(uint8_t(*options.printerStatus));
    if (options.deviceId)
        printer.status().setDeviceId(*options.deviceId);

    int journalFd = -1;
    // Opened and attached before start(), so the first request is already journaled and a bad path
    // ends the program before it serves anything.
    if (options.journal) {
        // Appended to and never followed through a symbolic link, so the
        // file cannot be redirected; private, since requests carry the community.
        journalFd = open(
            options.journal->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (journalFd < 0) {
            std::fprintf(stderr, "printer-sim: cannot open %s: %s\n", options.journal->c_str(),
                std::strerror(errno));
            return 1;
        }
        printer.journal().setSink(journalFile(journalFd));
    }

    // Blocked before the server thread starts, so only sigwait sees them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Threads created later inherit this mask, which is why it has to precede start().
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    if (!printer.start())
        return 1;
    // Printed and flushed only once start() has succeeded, so a script can wait for this line
    // before connecting.
    std::printf("printer-sim: serving %s\n", options.address.c_str());
    std::fflush(stdout);

    serve(printer, signals, options.control);
    // Stopped before the journal is closed, because the sink writes to that descriptor.
    printer.stop();
    if (journalFd >= 0)
        close(journalFd);
    return 0;
}
