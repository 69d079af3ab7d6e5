#include "Watcher.h"

#include "Service.h"
#include "ipc/AppServer.h"

Watcher::Watcher(QObject *parent)
    : StatusSaver(parent)
    , server([this] { return currentPrinters(); })
    , deviceIds([this] { return currentPrinters(); })
{
    if (app_server)
        connect(app_server, &AppServer::signal_set_device_id, &deviceIds,
            &DeviceIdReports::set_device_id);
}

Watcher::~Watcher()
{
    // The loop calls our tickHook: it must have ended before we are gone.
    stopLoop();
}

void Watcher::tickHook() { }
