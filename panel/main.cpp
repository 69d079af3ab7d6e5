/*
 * Runs the panel on the QML page built into its resources.
 */
#include "PanelStartup.h"

int main(int argc, char **argv)
{
    return runPanel(argc, argv, QUrl(QStringLiteral("qrc:/main.qml")));
}
