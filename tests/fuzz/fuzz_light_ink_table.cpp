// "L_cm257.LUT" as it may lie in a job's table directory: any length, any
// bytes. Jobs of the light-ink kinds read it and split a line of every ink
// value through it, into planes and into interleaved lines.

#include "ImageJob.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string &Folder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/lightinkXXXXXX";
        return std::string(mkdtemp(name) ? name : "/tmp") + "/";
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    qnzelfuzz::KeepLibraryLogsSmall();
    const std::string path = Folder() + "L_cm257.LUT";
    FILE *file = fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    if (size > 0)
        fwrite(data, 1, size, file);
    fclose(file);

    // 86 RGB pixels: every ink value the colour conversion gives.
    constexpr int kWidth = 86;
    std::vector<unsigned char> line(kWidth * 3);
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = static_cast<unsigned char>(i);
    const int kind = 5 + static_cast<int>(size % 3);
    for (int method : { 0x21, 0x01 }) {
        DEVICESET set = {};
        set.HTMethod = method;
        set.HTWidth = kWidth;
        set.HTScaleX = set.HTScaleY = 10000;
        set.HTColorI = 2;
        set.HTColorO = static_cast<uint8_t>(kind);
        set.HTQualityX = 1;
        set.HTLevels = 2;
        set.HTPath = Folder().c_str();
        qnzelfuzz::RunJob(set, line.data(), nullptr, 1, qnzelfuzz::Untouched, qnzelfuzz::Untouched);
    }
    return 0;
}
