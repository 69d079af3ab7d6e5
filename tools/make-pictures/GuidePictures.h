#pragma once

#include <QString>

// The four steps of the cartridge replacement guide: take the old cartridge
// out, shake the new one, put it in, hold the two keys on the printer.
namespace GuidePictures {
bool writeAll(const QString &dir);
}
