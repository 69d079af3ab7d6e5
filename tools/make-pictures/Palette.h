/*
 * Builds a colour from fixed red, green and blue bytes on each call, opaque because no alpha is
 * given; being inline, the functions can be included by several source files without duplicate
 * definitions, and no colour object has to be initialised before use.
 */
#pragma once

#include <QColor>

// The panel's colours, shared by every picture so icons and screens match.
namespace Palette {
inline QColor accent()
{
    return QColor(0x0A, 0x59, 0xF7);
}
inline QColor accentLight()
{
    return QColor(0xD6, 0xE3, 0xFE);
}
inline QColor ink()
{
    return QColor(0x19, 0x19, 0x19);
}
inline QColor grey()
{
    return QColor(0x88, 0x88, 0x88);
}
inline QColor lightGrey()
{
    return QColor(0xCC, 0xCC, 0xCC);
}
inline QColor page()
{
    return QColor(0xF1, 0xF3, 0xF5);
}
inline QColor error()
{
    return QColor(0xE8, 0x40, 0x26);
}
inline QColor warning()
{
    return QColor(0xF7, 0xA7, 0x0A);
}
inline QColor bodyDark()
{
    return QColor(0x3A, 0x3D, 0x42);
}
inline QColor bodyDarkEdge()
{
    return QColor(0x24, 0x26, 0x2A);
}
inline QColor bodyLight()
{
    return QColor(0xF4, 0xF5, 0xF7);
}
inline QColor bodyLightEdge()
{
    return QColor(0xC4, 0xC8, 0xCE);
}
} // namespace Palette
