#pragma once

#include <QString>

class QLocalServer;

// What the single-instance check on a QLocalServer name found.
enum class LocalInstance {
    Started, // this process now listens on the name (m_localServer)
    Running, // an instance of ours answered there
    TakenByOtherUser, // another user's socket holds the name: we cannot listen there
    Failed, // the name is free, but listening on it failed
};

// The single-instance check: connects to the name, and when nobody of ours
// answers, listens there itself (on m_localServer, owned by the application
// object, open to every user). A socket at the name that belongs to another
// user is never connected to nor waited for: it is reported at once.
LocalInstance checkLocalInstance(const QString &name, int connectTimeoutMs = 30000);

// The same check as a yes/no: true unless this process now listens (another
// instance runs, or the name cannot be ours).
bool startLocalInstanceServer(const QString &name, int connectTimeoutMs = 30000);

extern QLocalServer *m_localServer;
