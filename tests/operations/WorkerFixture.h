/*
 * Runs a dispatcher against a simulated printer inside the test process and records what it sends
 * back. A test sends a command with cmdFromUi, the dispatcher's signals land in the answer log on
 * the sending thread, and take() hands over and empties what has gathered. Nothing polls by
 * itself: ticks advance only through pollOnce. The status globals outlive a test, so SetUp resets
 * the three it relies on before the worker is built, and a derived fixture changes the setup by
 * overriding options().
 */
#pragma once

#include "DeviceStatus.h"
#include "printer-sim/SimPrinter.h"
#include "UIDeviceManager.h"
#include "Worker.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

// One answer of the dispatcher.
struct Answer
{
    int cmd;
    int result;
    QVariant data;
};

// Collects the dispatcher's answers from whatever thread sends them.
class AnswerLog
{
public:
    void attach(Worker *worker)
    {
        // The direct connection runs the lambda inside the emit, so answers sent during cmdFromUi
        // are already logged when it returns.
        QObject::connect(
            worker, &Worker::cmdResult, worker,
            [this](int cmd, int result, QVariant data) {
                add({ cmd, result, data });
            },
            Qt::DirectConnection);
        // Updates go to their own list and are not drained by take().
        QObject::connect(
            worker, &Worker::cmdUpdate, worker,
            [this](int cmd, int result, int, QVariant data) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_updates.push_back({ cmd, result, data });
            },
            Qt::DirectConnection);
    }
    void add(const Answer &answer)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers.push_back(answer);
    }
    std::vector<Answer> take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Answer> taken;
        taken.swap(m_answers);
        return taken;
    }
    std::vector<Answer> updates()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_updates;
    }
    std::vector<int> commands()
    {
        // Drains the log through take(), so the results and data of these answers are gone
        // afterwards.
        std::vector<int> out;
        for (const Answer &answer : take())
            out.push_back(answer.cmd);
        return out;
    }

private:
    std::mutex m_mutex;
    std::vector<Answer> m_answers;
    std::vector<Answer> m_updates;
};

// A dispatcher whose poll the test drives (pollOnce), whose pauses are
// recorded, in front of the simulated printer on 127.0.0.5.
class WorkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gbIsRetry = false;
        gbStatusFlag = false;
        gbBusytatus = false;
        ASSERT_TRUE(printer.start());
        worker = std::make_unique<Worker>(options());
        answers.attach(worker.get());
    }

    virtual Worker::Options options()
    {
        Worker::Options options;
        options.startPoll = false;
        // Records the pause instead of sleeping, then calls the hook with the running count,
        // starting at 1. The hook runs with pauseMutex held and must not lock it again; clearing
        // pauses restarts the count.
        options.retryPause = [this](int ms) {
            std::lock_guard<std::mutex> lock(pauseMutex);
            pauses.push_back(ms);
            if (onPause)
                onPause(int(pauses.size()));
        };
        options.devicePause = [](int) {};
        return options;
    }

    static UIStruct_device device(const QString &name, const QString &url, bool isDefault = false)
    {
        UIStruct_device d;
        d.name = name;
        d.url = url;
        d.model = QStringLiteral("NORVEL Tessiro M3 Series");
        d.is_default = isDefault;
        return d;
    }

    // Puts the simulated printer in the list and makes it current.
    void selectSimulatedPrinter()
    {
        worker->addDevice(
            device(QStringLiteral("office"), QStringLiteral("socket://127.0.0.5:9100")));
        worker->cmdFromUi(UIStruct::CMD_SetCurrentPrinter, QStringLiteral("office"));
        answers.take();
    }

    size_t vendorRequests() const { return count("vendor"); }
    size_t snmpRequests() const { return count("snmp"); }
    size_t count(const char *channel) const
    {
        size_t n = 0;
        for (const sim::JournalEntry &entry : printer.journal().entries())
            n += entry.channel == channel;
        return n;
    }

    UIStruct_status cachedStatus()
    {
        UIStruct_status shown;
        worker->deviceManager()->getStatus(&shown);
        return shown;
    }

    // Declared before the worker, so it is destroyed after it.
    mutable sim::SimPrinter printer { "127.0.0.5" };
    std::unique_ptr<Worker> worker;
    AnswerLog answers;
    std::mutex pauseMutex;
    std::vector<int> pauses;
    std::function<void(int pausesSoFar)> onPause;
};
