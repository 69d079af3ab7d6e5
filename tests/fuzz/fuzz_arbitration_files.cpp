// The USB arbitration files in /tmp, which any local user (and the outside
// scan component) can write: read as the USB transport reads them, with the
// size cap and the numbers it takes from them. Every value read must also
// survive being written back and read again, as the info file's values do
// between the panel and the service.

#include "files/IniStateFile.h"
#include "files/UIConfig.h"

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    const IniStateFile::Values values = IniStateFile::parse(text);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const IniStateFile::Values one { { it.key(), it.value() } };
        if (IniStateFile::parse(IniStateFile::format(one)) != one)
            __builtin_trap();
    }

    // The file itself, in the private /tmp of the fuzz run.
    FILE *file = std::fopen(UIConfig::lock_scan_info_file, "wb");
    if (!file)
        return 0;
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
    const IniStateFile used(UIConfig::lock_scan_info_file);
    used.intValue(QStringLiteral("Bus_Number"));
    used.intValue(QStringLiteral("Device_Address"));
    used.value(QStringLiteral("Device_Uri"));
    return 0;
}
