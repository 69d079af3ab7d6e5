#pragma once

#include "LocalServer.h"
#include "StatusSaver.h"

// The status thread the service runs: the refresh loop with the
// address-repair server beside it (which lives in the main thread).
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
};
