#pragma once

#include <QImage>

#include <array>
#include <cstdint>

// The brightness and contrast edit of a scanned page, on the screens' scale:
// 0 to 100 for both, 50 leaving the picture as it is. The saved edit and
// the panel's live preview share this one table.
namespace BrightnessContrast {

constexpr double neutral = 50.0;

// The 256-entry table: entry i = gain × i + offset in single precision
// (one fused multiply-add), cut toward zero and held to 0..255, where
// offset = float((b − 50) × 0.02) × 255 and gain = float(c × 0.02). Values
// outside 0..100 are taken as the nearest end of the scale (anything not a
// number as 50).
std::array<uint8_t, 256> table(double brightness, double contrast);

// Maps the picture's bytes through the table in place: grey and indexed
// images every byte of a line's pixels (the index itself for indexed ones),
// 32-bit RGB and ARGB the three colour bytes of a pixel (alpha stays),
// 24-bit RGB every byte. Other formats are left as they are. 0.
int applyBrightnessContrast(QImage *image, double brightness, double contrast);

// 0 without any change when both are 50; -1 for a null image; else the
// edit's result.
int adjustImage(QImage *image, double brightness, double contrast);

} // namespace BrightnessContrast
