#pragma once

#include "DeviceIdReports.h"
#include "LocalServer.h"
#include "StatusSaver.h"

// The status thread the service runs: the refresh loop, with the
// address-repair server and the device-id reports beside it (both live in
// the main thread and read the printers of the last refresh).
class Watcher : public StatusSaver
{
    Q_OBJECT

public:
    explicit Watcher(QObject *parent = nullptr);
    ~Watcher() override;

    LocalServer &localServer() { return server; }

signals:
    void server_restart();

protected:
    void tickHook() override;

private:
    LocalServer server;
    DeviceIdReports deviceIds;
};
