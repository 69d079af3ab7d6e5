#pragma once

// The sending end of a one-request-per-connection text transport.
class Trans_Virtual_Client
{
public:
    explicit Trans_Virtual_Client(const char *path = nullptr);
    virtual ~Trans_Virtual_Client();

    virtual int send(char *buffer, int length) = 0;
    virtual int probe() = 0;

protected:
    char path[256];
};
