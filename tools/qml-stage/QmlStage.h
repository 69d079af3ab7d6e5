#pragma once

#include "OpenedUrls.h"
#include "SamplePages.h"
#include "StandInInterface.h"

class QQmlEngine;

// Everything the panel's screens expect around them, without the panel:
// the QML module "com.pelvane.VXInterface" 1.0 with a stand-in of the bridge
// type and the panel's own image edit item, a `vxInterface` object,
// `openedUrls`, the recorder of URL opens, and `samplePages`, scanned pages
// on disk.
class QmlStage
{
public:
    // Registers the module's types; once per process, before any engine loads QML.
    static void registerTypes();

    // Publishes the stand-in, the URL recorder and the sample pages on the engine's root
    // context, and names the organisation as the panel does.
    void attach(QQmlEngine &engine);

    StandInInterface &bridge() { return m_bridge; }
    OpenedUrls &openedUrls() { return m_openedUrls; }
    SamplePages &samplePages() { return m_samplePages; }

private:
    StandInInterface m_bridge;
    OpenedUrls m_openedUrls;
    SamplePages m_samplePages;
};
