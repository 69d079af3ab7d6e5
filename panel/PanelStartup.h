#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QQmlApplicationEngine;
class VXQmlInterface;

// What runs once the screens are loaded, in place of the application's event
// loop; its result is the exit status. The screenshot tool, the end-to-end
// test and the benchmark drive the real panel through it.
using PanelLoop = std::function<int(QQmlApplicationEngine &, VXQmlInterface &)>;

// The panel program from start to end: Qt, its translator, the single-instance
// guard, the QML types and engine with `mainQml`, the event loop (or `loop`),
// and the teardown. The exit status.
int runPanel(int &argc, char **argv, const QUrl &mainQml, const PanelLoop &loop = PanelLoop());

// Loads a font file into the application's fonts; its first family, or ""
// when the file cannot be read or holds none.
QString loadFontFamilyFromFiles(const QString &fileName);
