// Runs the QML test cases in tests/panel/qml against the real resource tree,
// with the stand-in bridge as `vxInterface` and URL opens recorded.
#include "QmlStage.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QtQuickTest>

class QmlTestSetup : public QObject
{
    Q_OBJECT

public:
    QmlTestSetup()
    {
        QmlStage::registerTypes();
        // The settings store of the screens, named as the panel names it.
        QCoreApplication::setOrganizationName(QStringLiteral("NORVEL-print"));
    }

public slots:
    void qmlEngineAvailable(QQmlEngine *engine) { m_stage.attach(*engine); }

private:
    QmlStage m_stage;
};

QUICK_TEST_MAIN_WITH_SETUP(panel_qml, QmlTestSetup)

#include "QmlTestMain.moc"
