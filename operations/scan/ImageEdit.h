#pragma once

#include <QString>

// Writes an edited copy of a page: brightness and contrast (the screens'
// 0 to 100 scale, 50 neutral) and then a turn of `angle` degrees. The
// format follows the target's suffix. 0; -1 when the source does not load
// or the target cannot be written.
//
// Works on QImage only, so it may run on any thread.
int saveEditedImage(
    const QString &source, const QString &target, int brightness, int contrast, int angle);
