#pragma once

#include <QString>

class QLocalServer;

// A single-instance check on a QLocalServer name: true when another instance
// already listens there; otherwise this process starts listening (on
// m_localServer, owned by the application object) and returns false.
bool startLocalInstanceServer(const QString &name, int connectTimeoutMs = 30000);

extern QLocalServer *m_localServer;
