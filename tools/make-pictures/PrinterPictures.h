#pragma once

#include <QString>

// The printer pictures of the main view: an MFP in the dark and in the light
// finish, a printer without scanner, and the larger picture kept in the tree.
namespace PrinterPictures {
bool writeAll(const QString &dir);
}
