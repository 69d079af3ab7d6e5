// qnzel-make-pictures DIR: draws every picture of the panel's resource tree
// into DIR at the size the screens expect.
#include "GuidePictures.h"
#include "Icons.h"
#include "PrinterPictures.h"
#include "TestPage.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Fonts need a platform; the offscreen one needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(dir)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    bool ok = Icons::writeAll(dir);
    ok = PrinterPictures::writeAll(dir) && ok;
    ok = GuidePictures::writeAll(dir) && ok;
    ok = TestPage::writeAll(dir) && ok;
    return ok ? 0 : 1;
}
