// The status service's answers on its request socket.
#include "Service.h"
#include "ServiceRequest.h"
#include "ipc/AppServer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QString>

#include <cstring>
#include <unistd.h>

namespace {

// Replaces the request text by the reply (with its terminating zero).
void reply(char *buffer, int size, const char *text)
{
    const size_t length = std::strlen(text);
    if (size_t(size) <= length)
        return;
    std::memcpy(buffer, text, length + 1);
}

// Ending the service and reporting a printer's state are for root and the
// service's own user; a request of anyone else is echoed like an unknown one.
bool mayCommand(uid_t peerUid)
{
    return peerUid == 0 || peerUid == ::geteuid();
}

} // namespace

int callback_Server(void *user, char *buffer, int size, uid_t peerUid)
{
    if (!buffer || size <= 0) {
        qDebug() << "[callback_Server] buffer was nullpointer";
        return 0;
    }
    AppServer *server = static_cast<AppServer *>(user);
    if (!server)
        qDebug() << "[callback_Server] app_server was nullpointer";

    const ServiceRequest request = parseServiceRequest(buffer, size);
    switch (request.command) {
    case ServiceRequest::Command::Quit:
        if (!mayCommand(peerUid))
            break;
        reply(buffer, size, "service exited");
        if (QCoreApplication::instance())
            QCoreApplication::quit();
        break;
    case ServiceRequest::Command::DeviceId:
        if (!server || !mayCommand(peerUid))
            break;
        emit server->signal_set_device_id(
            QString::fromUtf8(request.printer), QString::fromLatin1(request.deviceId));
        reply(buffer, size, "didok");
        break;
    case ServiceRequest::Command::Start:
    case ServiceRequest::Command::Result:
        // The only forward target is our own socket, whose requests this very
        // handler serves one at a time: forwarding there would wait for a
        // reply that only we could give. The request is answered unchanged,
        // as a forward that finds nobody listening is.
        if (server && server->socketPath() != QString::fromLatin1(ServicePaths::socket))
            relayTransRequest(buffer, size);
        break;
    case ServiceRequest::Command::Other:
        break;
    }
    return 0;
}
