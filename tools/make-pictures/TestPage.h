#pragma once

#include <QString>

// The test pages that the panel prints: grey ramps, line widths, resolution
// patterns, margin marks and text with the model's name, drawn in grey at
// the picture's own pixel size.
namespace TestPage {
bool writeAll(const QString &dir);
}
