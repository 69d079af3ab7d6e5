#pragma once

#include "OpenedUrls.h"
#include "StandInInterface.h"

class QQmlEngine;

// Everything the panel's screens expect around them, without the panel:
// the QML module "com.pelvane.VXInterface" 1.0 with stand-ins of its types,
// a `vxInterface` object and `openedUrls`, the recorder of URL opens.
class QmlStage
{
public:
    // Registers the module's types; once per process, before any engine loads QML.
    static void registerTypes();

    // Publishes the stand-in and the URL recorder on the engine's root
    // context, and names the organisation as the panel does.
    void attach(QQmlEngine &engine);

    StandInInterface &bridge() { return m_bridge; }
    OpenedUrls &openedUrls() { return m_openedUrls; }

private:
    StandInInterface m_bridge;
    OpenedUrls m_openedUrls;
};
