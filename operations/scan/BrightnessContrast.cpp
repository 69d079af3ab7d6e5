#include "scan/BrightnessContrast.h"

#include <cmath>

namespace BrightnessContrast {

namespace {

    double onScale(double value)
    {
        if (std::isnan(value))
            return neutral;
        return value < 0.0 ? 0.0 : value > 100.0 ? 100.0 : value;
    }

} // namespace

std::array<uint8_t, 256> table(double brightness, double contrast)
{
    const float offset = float((onScale(brightness) - neutral) * 0.02) * 255.0f;
    const float gain = float(onScale(contrast) * 0.02);
    std::array<uint8_t, 256> entries {};
    for (int i = 0; i < 256; ++i) {
        // Within -255..510 on the scale, so the conversion is always defined.
        const int value = int(std::fmaf(gain, float(i), offset));
        entries[size_t(i)] = uint8_t(value > 255 ? 255 : value < 1 ? 0 : value);
    }
    return entries;
}

int applyBrightnessContrast(QImage *image, double brightness, double contrast)
{
    if (!image || image->isNull())
        return 0;
    int step = 0; // bytes a pixel
    int mapped = 0; // bytes of each pixel mapped
    switch (image->format()) {
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
        step = mapped = 1;
        break;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        step = 4;
        mapped = 3;
        break;
    case QImage::Format_RGB888:
        step = mapped = 3;
        break;
    default:
        return 0;
    }
    const std::array<uint8_t, 256> map = table(brightness, contrast);
    const int width = image->width();
    for (int y = 0; y < image->height(); ++y) {
        uchar *line = image->scanLine(y);
        for (int x = 0; x < width; ++x) {
            // In 32-bit formats the alpha byte is the last in memory on a
            // little-endian machine (and the first on a big-endian one).
            uchar *pixel = line + x * step;
            const int first = (step == 4 && QSysInfo::ByteOrder == QSysInfo::BigEndian) ? 1 : 0;
            for (int c = first; c < first + mapped; ++c)
                pixel[c] = map[pixel[c]];
        }
    }
    return 0;
}

int adjustImage(QImage *image, double brightness, double contrast)
{
    if (brightness == neutral && contrast == neutral)
        return 0;
    if (!image || image->isNull())
        return -1;
    return applyBrightnessContrast(image, brightness, contrast);
}

} // namespace BrightnessContrast
