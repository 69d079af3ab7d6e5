// Plays the outside programs that share the USB arbitration files:
//   qnzel-scan-holder scan BUS ADDRESS URI
//       the scan component: holds /tmp/.qnzelscan_lock and names the device
//       it scans from in /tmp/.qnzelscan_used (written by Qt's settings
//       class, as such a program would), until its standard input closes;
//   qnzel-scan-holder stm MS
//       another program with a USB printer open: holds /tmp/.stm_lock for
//       MS milliseconds (or until its standard input closes when MS is 0).
// Prints "ready" once it holds the lock, and "releasing" just before it lets
// go of it.
#include "files/FileLocker.h"
#include "files/UIConfig.h"

#include <QSettings>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace {

void waitForInputToClose()
{
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) { }
}

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    FileLocker lock;
    if (argc == 5 && std::strcmp(argv[1], "scan") == 0) {
        if (lock.lock(UIConfig::lock_scan_file) != 0)
            return 1;
        {
            QSettings used(
                QString::fromLatin1(UIConfig::lock_scan_info_file), QSettings::IniFormat);
            used.setValue(QStringLiteral("Bus_Number"), std::atoi(argv[2]));
            used.setValue(QStringLiteral("Device_Address"), std::atoi(argv[3]));
            used.setValue(QStringLiteral("Device_Uri"), QString::fromUtf8(argv[4]));
            used.sync();
        }
        say("ready");
        waitForInputToClose();
        say("releasing");
        lock.unlock();
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "stm") == 0) {
        if (lock.lock(UIConfig::lock_stm_file) != 0)
            return 1;
        say("ready");
        const int ms = std::atoi(argv[2]);
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        else
            waitForInputToClose();
        say("releasing");
        lock.unlock();
        return 0;
    }
    std::fprintf(stderr, "usage: %s scan BUS ADDRESS URI | stm MS\n", argv[0]);
    return 2;
}
