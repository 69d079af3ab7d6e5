// The image library's optional settings file "/usr/lib/AmploTempSetting.txt",
// read for each of its kinds. The run covers /usr/lib with a tmpfs of its
// own first, which needs the private mount namespace of tests/isolate;
// outside it the target does nothing.

#include "ImageJob.h"
#include "qnzel4qcl_internal.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/mount.h>

namespace {

bool PrivateUsrLib()
{
    static const bool mounted = std::getenv("QNZEL_ISOLATE_INSIDE")
        && mount("qnzel-usrlib", "/usr/lib", "tmpfs", 0, "mode=0755") == 0;
    return mounted;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536 || !PrivateUsrLib())
        return 0;
    qnzelfuzz::KeepLibraryLogsSmall();
    FILE *file = std::fopen("/usr/lib/AmploTempSetting.txt", "wb");
    if (!file)
        return 0;
    if (size > 0)
        std::fwrite(data, 1, size, file);
    std::fclose(file);
    for (int kind = 0; kind <= 7; ++kind) {
        int values[16] = {};
        VerifySettingFile(kind, values);
        VerifySettingFile(kind, nullptr);
    }
    return 0;
}
