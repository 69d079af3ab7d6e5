// A colour table and the names of colour files from outside: the bytes after
// a short head fill an RGB job's grid (RGB triples, R slowest, as the
// built-in tables lie) and then its lines and tag lines; the head names a
// table directory and the method, kind and media the file names are built
// for.
//
// Layout: method, kind, media, a directory ending in a NUL (or the rest of
// the input), then grid bytes (up to the grid's size), then pixel and tag
// bytes.

#include "ColourStages.h"
#include "ImageJob.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3 || size > 65536)
        return 0;
    qnzelfuzz::KeepLibraryLogsSmall();
    const int method = data[0], kind = data[1], media = data[2];
    const uint8_t *rest = data + 3;
    size_t left = size - 3;
    const uint8_t *end = static_cast<const uint8_t *>(memchr(rest, 0, left));
    const size_t nameLength = end ? static_cast<size_t>(end - rest) : left;
    const std::string directory(reinterpret_cast<const char *>(rest), nameLength);
    rest += std::min(left, nameLength + 1);
    left -= std::min(left, nameLength + 1);

    char in[QNZEL_NAME_BYTES], out[QNZEL_NAME_BYTES];
    GetColorFileName(directory.c_str(), in, out, kind, media, method);
    char path[QNZEL_NAME_BYTES] = {};
    memcpy(path, directory.data(), std::min(directory.size(), sizeof path - 1));
    GetOutputCMcmFile(path, 0);

    const size_t gridBytes = std::min<size_t>(left, QNZEL_GRID_BYTES);
    const std::vector<uint8_t> grid(rest, rest + gridBytes);
    rest += gridBytes;
    left -= gridBytes;

    constexpr int kWidth = 32;
    std::vector<unsigned char> lines(2 * kWidth * 3), tags(2 * kWidth);
    for (size_t i = 0; i < lines.size() && i < left; ++i)
        lines[i] = rest[i];
    for (size_t i = 0; i < tags.size() && lines.size() + i < left; ++i)
        tags[i] = rest[lines.size() + i];

    DEVICESET set = {};
    set.HTMethod = 1;
    set.HTWidth = kWidth;
    set.HTScaleX = set.HTScaleY = 10000;
    set.HTMediaI = media;
    set.HTColorI = set.HTColorO = 2;
    // The job's grid replaced by the table's triples, as 4-byte entries.
    qnzelfuzz::RunJob(set, lines.data(), tags.data(), 2, qnzelfuzz::Untouched, [&](int job) {
        const auto *context
            = static_cast<const ColorConvertContext *>(JobRecord(job)->colourContext);
        auto *table = static_cast<uint32_t *>(context->table);
        unsigned char *cells = reinterpret_cast<unsigned char *>(table) + table[11];
        for (size_t i = 0; i + 2 < grid.size(); i += 3)
            memcpy(cells + 4 * (i / 3), grid.data() + i, 3);
        unsigned char pixel[4];
        const int values[] = { -1, 0, 255, 256, data[0], data[1] };
        for (int r : values)
            for (int g : values)
                LUTCubicCMYK(r, g, 255 - r, pixel, tags.data(), job);
        return 0;
    });
    return 0;
}
