// qnzel-status-writer WRITER COUNT: saves COUNT printers named
// "writer<WRITER>-<n>" through the status store, one locked save each, as
// one of several programs that share the status file.
#include "store/StatusManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const int writer = std::atoi(argv[1]);
    const int count = std::atoi(argv[2]);
    StatusManager store;
    for (int n = 0; n < count; ++n) {
        const std::string name = "writer" + std::to_string(writer) + "-" + std::to_string(n);
        PrinterInfo_struct info {};
        std::snprintf(info.printer.name, sizeof info.printer.name, "%s", name.c_str());
        info.status.TonelStatusLevelK = n;
        if (store.savePrinterInfoToFile(name.c_str(), &info) != 0) {
            std::fprintf(stderr, "save %s failed\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
