#include "QmlStage.h"

#include "StandInBrightnessContrast.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQmlEngine>

void QmlStage::registerTypes()
{
    qmlRegisterType<StandInInterface>("com.pelvane.VXInterface", 1, 0, "VXInterface");
    qmlRegisterType<StandInBrightnessContrast>(
        "com.pelvane.VXInterface", 1, 0, "JBrightnessContrast");
}

void QmlStage::attach(QQmlEngine &engine)
{
    // The screens keep their settings under the organisation the panel
    // names (and here under the program's own name).
    QCoreApplication::setOrganizationName(QStringLiteral("NORVEL-print"));
    engine.rootContext()->setContextProperty(QStringLiteral("vxInterface"), &m_bridge);
    engine.rootContext()->setContextProperty(QStringLiteral("openedUrls"), &m_openedUrls);
}
