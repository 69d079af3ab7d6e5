#include "QmlStage.h"

#include "StandInBrightnessContrast.h"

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
    engine.rootContext()->setContextProperty(QStringLiteral("vxInterface"), &m_bridge);
    engine.rootContext()->setContextProperty(QStringLiteral("openedUrls"), &m_openedUrls);
}
