/*
 * Splits a request by plain text searches, filling the printer and id for "dvid" alone; null or
 * empty input yields Other.
 */
#include "ServiceRequest.h"

#include <cstring>

ServiceRequest parseServiceRequest(const char *text, int size)
{
    ServiceRequest request;
    if (!text || size <= 0)
        return request;
    // strnlen stops at size when the text holds no zero byte.
    const QByteArray whole(text, int(strnlen(text, size_t(size))));
    const int separator = whole.indexOf("://");
    // A separator at index 0 does not count: "://quit" stays whole and matches no command.
    const QByteArray command = separator > 0 ? whole.left(separator) : whole;
    if (command == "quit")
        request.command = ServiceRequest::Command::Quit;
    else if (command == "start")
        request.command = ServiceRequest::Command::Start;
    else if (command == "result")
        request.command = ServiceRequest::Command::Result;
    else if (command == "dvid")
        request.command = ServiceRequest::Command::DeviceId;
    if (request.command != ServiceRequest::Command::DeviceId)
        return request;

    const QByteArray rest = separator > 0 ? whole.mid(separator + 3) : QByteArray();
    // Searching from index 1 keeps a leading '?' in the name: "?a?b" gives "?a", while
    // "laser?deviceid=X" gives "laser".
    const int question = rest.indexOf('?', 1);
    request.printer = question > 0 ? rest.left(question) : rest;
    const int id = whole.indexOf("deviceid=");
    if (id >= 0)
        request.deviceId = whole.mid(id + int(std::strlen("deviceid=")));
    return request;
}
