#pragma once

#include <atomic>
#include <string>
#include <thread>

// A raw-socket printer on a loopback address that takes every connection and
// reads whatever comes, but never finishes a job: a CUPS queue pointed at it
// stays "processing" with its job listed, for as long as this object lives.
class HoldingPrinter
{
public:
    explicit HoldingPrinter(const std::string &address = "127.0.0.5", int port = 9100);
    ~HoldingPrinter();
    HoldingPrinter(const HoldingPrinter &) = delete;
    HoldingPrinter &operator=(const HoldingPrinter &) = delete;

    bool isListening() const { return m_listener >= 0; }
    // Connections taken so far (one per job the scheduler started).
    int connections() const { return m_connections; }

private:
    void run();

    int m_listener = -1;
    int m_wake[2] = { -1, -1 };
    std::atomic<int> m_connections { 0 };
    std::thread m_thread;
};
