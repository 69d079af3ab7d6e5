#pragma once

#include "LatestPostWorker.h"
#include "PrinterGroups.h"
#include "StatusObject.h"

#include <QObject>

#include <mutex>
#include <utility>

// One worker of the refresh loop (USB or network): a thread on which its
// StatusObject reads the groups posted to it, one post after the other. The
// owner starts it and stops it before deleting it; the destructor stops it
// too, so a worker is never destroyed while its thread runs.
//
// A post waits at most once per key: a USB group once per device, the
// network groups once, however slow the reads are. A newer post replaces the
// one still waiting, so a slow worker reads the printers of the last refresh
// instead of a backlog that grows every six seconds. Stopping finishes the
// read under way and drops what still waits: the groups are gone, or the
// service is ending.
//
// The update signals are the posts' way in: postStatus, postNetStatus and
// repostPrinters emit them, and each emit queues its groups for the worker's
// thread on the emitting thread.
class SingelStatusThread : public QObject
{
    Q_OBJECT

public:
    explicit SingelStatusThread(QObject *parent = nullptr);
    ~SingelStatusThread() override;

    // Once, by the owner; posts made before are read when it runs.
    void start();
    // Waits for the read under way; no post after it. Again: nothing.
    void stop();

    // Called by the refresh loop's thread.
    void postStatus(const PrinterGroup &printers);
    void postNetStatus(const QList<PrinterGroup> &printers_list);

    // A held list for repostPrinters (no caller in the service): replaced
    // only by a list that starts with the same printer name.
    bool setPrinters(const QList<Printer_struct> &printers);
    void repostPrinters();

    // Set up before start(): the worker's thread reads through it.
    StatusObject &statusObject() { return object; }
    // Posts replaced by newer ones before they were served.
    int replacedPosts() const;

signals:
    void update_status(QList<Printer_struct> printers);
    void update_net_status(QList<QList<Printer_struct>> printers_list);

private:
    enum class PostKind { UsbGroup, NetGroups };
    struct Post
    {
        PostKind kind = PostKind::UsbGroup;
        // A USB post: its one group.
        QList<PrinterGroup> groups;
    };
    // A USB group waits under its device, the network groups under a key of
    // their own that no device shares.
    using PostKey = std::pair<PostKind, QString>;

    void serve(const Post &post);

    // Guards the held list.
    std::mutex mutex;
    StatusObject object;
    QList<Printer_struct> held;
    LatestPostWorker<Post, PostKey> worker;
};
