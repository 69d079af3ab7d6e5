// qnzel-panelshot [--timeout SECONDS] PNG
//
// The real panel, started as qnzelvop starts, that waits until its main
// screen shows the chosen printer's status, saves the window as PNG, prints
// the picture's path and ends. scripts/run uses it where there is no
// display to show the panel on.
#include "PanelDriver.h"
#include "PanelStartup.h"

#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    int timeoutSeconds = 60;
    std::string path;
    std::vector<char *> qtArguments { argv[0] };
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--timeout") == 0 && i + 1 < argc)
            timeoutSeconds = std::atoi(argv[++i]);
        else if (argv[i][0] != '-' && path.empty())
            path = argv[i];
        else
            qtArguments.push_back(argv[i]);
    }
    if (path.empty() || timeoutSeconds <= 0) {
        std::fprintf(stderr, "usage: qnzel-panelshot [--timeout SECONDS] PNG\n");
        return 2;
    }
    int qtArgc = static_cast<int>(qtArguments.size());
    qtArguments.push_back(nullptr);

    return runPanel(qtArgc, qtArguments.data(), QUrl(QStringLiteral("qrc:/main.qml")),
        [&](QQmlApplicationEngine &engine, VXQmlInterface &bridge) {
            const PanelDriver panel(engine, bridge);
            const bool shown
                = panel.waitFor([&] { return panel.statusShown(); }, timeoutSeconds * 1000);
            // One more frame or two, so the picture holds what the text says.
            panel.settle(300);
            const QString file = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
            if (!panel.shoot(file)) {
                std::fprintf(stderr, "qnzel-panelshot: nothing drawn (is there a display?)\n");
                return 1;
            }
            if (!shown) {
                std::fprintf(stderr, "qnzel-panelshot: no printer status within %d s: %s\n",
                    timeoutSeconds, qUtf8Printable(panel.statusText()));
            }
            std::printf("%s\n", qUtf8Printable(file));
            std::fflush(stdout);
            return shown ? 0 : 1;
        });
}
