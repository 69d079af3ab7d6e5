#pragma once

#include <QString>
#include <QUrl>

// The panel program from start to end: Qt, its translator, the single-instance
// guard, the QML types and engine with `mainQml`, the event loop, and the
// teardown. The exit status.
int runPanel(int &argc, char **argv, const QUrl &mainQml);

// Loads a font file into the application's fonts; its first family, or ""
// when the file cannot be read or holds none.
QString loadFontFamilyFromFiles(const QString &fileName);
