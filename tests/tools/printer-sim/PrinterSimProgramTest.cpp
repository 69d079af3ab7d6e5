// The printer-sim program as a script runs it: options, the ready line,
// the journal file, commands on its standard input and a clean stop on
// SIGTERM.
#include "support/Emulator.h"
#include "LoopbackClient.h"

#include "printer-sim/PrinterStates.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Starts the simulator as a child process and checks it from outside: what it prints, how it
// answers on loopback, what it leaves on disk and how it exits. Program holds the child's process
// id and this side's ends of three pipes. A test reads the ready line before it sends a request,
// because a datagram sent before the sockets are up would be lost. finish() reaps the child, and
// errors() comes after it because it reads to the end of the stream.
extern char **environ;

namespace {

// Runs printer-sim with its standard input, output and error on pipes. Its
// complaints are read, not passed through: a usage text repeated for every
// refused option would bury a failing test's report.
class Program
{
public:
    // When a pipe or the spawn fails, the object still stands: readLine() then gives an empty
    // string and finish() gives -1, so the test's own expectations report it.
    explicit Program(std::vector<std::string> arguments)
    {
        int out[2];
        int in[2];
        int err[2];
        if (pipe(out) != 0)
            return;
        if (pipe(in) != 0) {
            close(out[0]);
            close(out[1]);
            return;
        }
        if (pipe(err) != 0) {
            for (int fd : { out[0], out[1], in[0], in[1] })
                close(fd);
            return;
        }
        // The actions run in the child in the order added. Closing the parent's ends there matters
        // most for in[1]: a child that kept the write end of its own input could never see that
        // input end.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        // The program goes to the front first and the emulator in front of it, so the emulator
        // becomes argv[0] and the program its first argument.
        arguments.insert(arguments.begin(), PRINTER_SIM_PROGRAM);
        if (targetEmulator())
            arguments.insert(arguments.begin(), targetEmulator());
        // These pointers lead into the strings of arguments, so the vector must have its final
        // content by now.
        std::vector<char *> argv;
        for (std::string &argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // The child has its own copies. If this process kept out[1] or err[1], a read would go on
        // waiting after the child's end instead of reaching end of file.
        close(out[1]);
        close(in[0]);
        close(err[1]);
        m_input = in[1];
        m_output = fdopen(out[0], "r");
        m_errors = fdopen(err[0], "r");
    }

    ~Program()
    {
        // A test that failed halfway leaves the child running; it is killed and reaped here so
        // that its address is free again. The check matters too: kill() with -1 would signal every
        // process this user may signal.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_output)
            std::fclose(m_output);
        if (m_errors)
            std::fclose(m_errors);
        if (m_input >= 0)
            close(m_input);
    }

    // One command line; its answer is the program's next line.
    std::string command(const std::string &line)
    {
        const std::string text = line + "\n";
        if (m_input < 0 || write(m_input, text.data(), text.size()) != ssize_t(text.size()))
            return {};
        return readLine();
    }

    std::string readLine()
    {
        // The newline stays in the result, so a blank line reads as a lone newline and an empty
        // string means end of file or failure. A line over 255 characters would come in pieces
        // over several calls.
        char line[256] = {};
        if (!m_output || !std::fgets(line, sizeof line, m_output))
            return {};
        return line;
    }

    // What it wrote to its standard error, read to the end: call it once the
    // program has ended.
    std::string errors()
    {
        std::string text;
        char chunk[512];
        while (m_errors && std::fgets(chunk, sizeof chunk, m_errors))
            text += chunk;
        return text;
    }

    // Sends the signal (when given) and returns the exit status, -1 if it did not exit normally.
    int finish(int signal = 0)
    {
        if (m_pid <= 0)
            return -1;
        if (signal)
            kill(m_pid, signal);
        int status = 0;
        waitpid(m_pid, &status, 0);
        // Forgetting the process keeps the destructor from killing an id the system may have given
        // to another process, and makes a second finish() return -1.
        m_pid = -1;
        // Death by the signal itself gives -1, so an expected 0 after SIGTERM proves that the
        // program caught it and left by its own exit.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_input = -1;
    FILE *m_output = nullptr;
    FILE *m_errors = nullptr;
};

// An SNMPv1 get of the serial number. The second byte, 0x29, counts the 41 bytes after the first
// two, so the datagram has 43 bytes and its journal entry 86 hex digits.
const Bytes serialRequest = { 0x30, 0x29, 0x02, 0x01, 0x00, 0x04, 0x06, 't', 'a', 'm', 'r', 'e',
    'x', 0xA0, 0x1C, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00, 0x30, 0x11, 0x30, 0x0F,
    0x06, 0x0B, 0x2B, 0x06, 0x01, 0x02, 0x01, 0x2B, 0x05, 0x01, 0x01, 0x11, 0x01, 0x05, 0x00 };

TEST(PrinterSimProgram, RefusesAddressesOffLoopback)
{
    for (const char *address : { "192.0.2.1", "0.0.0.0", "::", "::ffff:127.0.0.1", "localhost" }) {
        Program program({ "--addr", address });
        EXPECT_EQ(program.readLine(), "") << address;
        EXPECT_EQ(program.finish(), 2) << address;
        EXPECT_EQ(program.errors().rfind("printer-sim: refusing ", 0), 0u) << address;
    }
}

TEST(PrinterSimProgram, ServesUntilTerminated)
{
    const char journalPath[] = "/tmp/printer-sim-journal.txt";
    Program program({ "--addr", "127.0.0.7", "--serial", "SN-0077", "--device-id",
        "MFG:NORVEL;MDL:Tessiro M3;", "--journal", journalPath });
    ASSERT_EQ(program.readLine(), "printer-sim: serving 127.0.0.7\n");

    const auto reply = udpExchange("127.0.0.7", 161, serialRequest);
    ASSERT_TRUE(reply);
    const std::string serial = "SN-0077";
    // The request has one binding and its value is the last element of the reply, so the serial
    // number forms the tail of the datagram.
    EXPECT_EQ(std::string(reply->end() - long(serial.size()), reply->end()), serial);

    EXPECT_EQ(program.finish(SIGTERM), 0);
    std::ifstream journal(journalPath);
    std::string time, channel, connection, hex;
    ASSERT_TRUE(journal >> time >> channel >> connection >> hex);
    EXPECT_EQ(channel, "snmp");
    EXPECT_EQ(connection, "0");
    // Seven bytes of the request as hex: the outer head, the version and the head of the
    // community.
    EXPECT_EQ(hex.substr(0, 14), "30290201000406");
    EXPECT_EQ(hex.size(), serialRequest.size() * 2);
}

TEST(PrinterSimProgram, RejectsBadOptions)
{
    for (std::vector<std::string> arguments :
        std::vector<std::vector<std::string>> { { "--toner", "256" }, { "--printer-status", "-1" },
            { "--toner" }, { "--colour", "red" }, { "--state", "on-fire" } }) {
        Program program(arguments);
        EXPECT_EQ(program.finish(), 2) << arguments[0];
        const std::string errors = program.errors();
        EXPECT_EQ(errors.rfind("printer-sim: ", 0), 0u) << errors;
        EXPECT_NE(errors.find("\nusage: printer-sim --addr ADDRESS"), std::string::npos) << errors;
    }
}

// A state picked by name on the command line is what the printer reports;
// --toner changes that state's level.
TEST(PrinterSimProgram, ServesANamedState)
{
    Program program({ "--addr", "127.0.0.9", "--state", "cover-open", "--toner", "42" });
    ASSERT_EQ(program.readLine(), "printer-sim: serving 127.0.0.9\n");
    // The expectation is built in this process with the same model: first the state, then the
    // toner level, in the order that lets the level override the state's own.
    sim::StatusModel expected;
    sim::show(expected, sim::PrinterState::CoverOpen);
    expected.setTonerK(42);
    const std::string id = expected.deviceId();
    const auto reply = udpExchange("127.0.0.9", 161, deviceIdRequest);
    ASSERT_TRUE(reply);
    ASSERT_GE(reply->size(), id.size());
    EXPECT_EQ(std::string(reply->end() - long(id.size()), reply->end()), id);
    EXPECT_EQ(program.finish(SIGTERM), 0);

    Program help({ "--help" });
    std::string listed;
    for (std::string line = help.readLine(); !line.empty(); line = help.readLine())
        listed += line;
    EXPECT_EQ(help.finish(), 0);
    for (const sim::NamedState &state : sim::namedStates())
        EXPECT_NE(listed.find(std::string("  ") + state.name + " "), std::string::npos)
            << state.name;
}

// The vendor get 0x107/0 (sleep time) and the set 0x107/1 of 12 minutes.
const Bytes sleepTimeGet = { 0x4D, 0x3C, 0x2B, 0x1A, 0x07, 0x01, 0x03, 0x00, 0x13, 0x01, 0x00 };
// The length field, 04 00, counts what follows the first 8 bytes: 12 - 8 = 4. The last byte is the
// 12 minutes.
const Bytes sleepTimeSet12
    = { 0x4D, 0x3C, 0x2B, 0x1A, 0x07, 0x01, 0x04, 0x00, 0x13, 0x01, 0x01, 0x0C };

std::string deviceIdOf(sim::PrinterState state)
{
    sim::StatusModel model;
    sim::show(model, state);
    return model.deviceId();
}

// What the printer reports over SNMP; "" when it does not answer within
// waitMs (short only where no answer is expected).
std::string reportedId(const char *address, int waitMs = 10000)
{
    const auto reply = udpExchange(address, 161, deviceIdRequest, waitMs);
    if (!reply)
        return {};
    const std::string text(reply->begin(), reply->end());
    const std::size_t start = text.find("MFG:");
    return start == std::string::npos ? text : text.substr(start);
}

// A test changes the state of the printer it started while it runs, and
// switches it off and on again: the settings it stored are still there.
TEST(PrinterSimProgram, ChangesStateByCommandWhileServing)
{
    const char address[] = "127.0.0.10";
    Program program({ "--addr", address, "--control", "stdin" });
    ASSERT_EQ(program.readLine(), "printer-sim: serving 127.0.0.10\n");
    EXPECT_EQ(reportedId(address), deviceIdOf(sim::PrinterState::Ready));
    {
        // The block closes this connection before the printer is switched off. Waiting for the
        // 11-byte answer makes sure the setting was taken first.
        TcpClient vendor(address, 9100);
        ASSERT_TRUE(vendor.send(sleepTimeSet12));
        EXPECT_EQ(vendor.receive(11).bytes.size(), 11u);
    }

    EXPECT_EQ(program.command("state cover-open"), "ok\n");
    EXPECT_EQ(reportedId(address), deviceIdOf(sim::PrinterState::CoverOpen));

    EXPECT_EQ(program.command("off"), "ok\n");
    EXPECT_EQ(reportedId(address, 300), "");
    EXPECT_FALSE(TcpClient(address, 9100).isConnected());

    EXPECT_EQ(program.command("on"), "ok\n");
    EXPECT_EQ(program.command("state ready"), "ok\n");
    EXPECT_EQ(reportedId(address), deviceIdOf(sim::PrinterState::Ready));
    TcpClient vendor(address, 9100);
    ASSERT_TRUE(vendor.send(sleepTimeGet));
    const Bytes reply = vendor.receive(12).bytes;
    ASSERT_EQ(reply.size(), 12u);
    EXPECT_EQ(reply[11], 12) << "the sleep time stored before it was switched off";

    const struct
    {
        const char *command;
        const char *answer;
    } refused[] = {
        { "state on-fire", "error: no state named on-fire\n" },
        { "toner 256", "error: 256 is not a number from 0 to 255\n" },
        { "toner", "error: toner needs a value\n" },
        { "off now", "error: off takes no value\n" },
        { "explode", "error: unknown command explode\n" },
    };
    for (const auto &row : refused)
        EXPECT_EQ(program.command(row.command), row.answer) << row.command;
    EXPECT_EQ(program.finish(SIGTERM), 0);
}

TEST(PrinterSimProgram, JournalIsNotWrittenThroughASymbolicLink)
{
    const char target[] = "/tmp/printer-sim-elsewhere";
    const char link[] = "/tmp/printer-sim-link";
    // The target does not exist. An ordinary open that creates files would follow the link and
    // create it, which the last check would notice.
    ASSERT_EQ(symlink(target, link), 0);
    Program program({ "--addr", "127.0.0.8", "--journal", link });
    EXPECT_EQ(program.readLine(), "");
    EXPECT_EQ(program.finish(), 1);
    EXPECT_EQ(program.errors().rfind("printer-sim: cannot open /tmp/printer-sim-link: ", 0), 0u);
    EXPECT_NE(access(target, F_OK), 0);
}

} // namespace
