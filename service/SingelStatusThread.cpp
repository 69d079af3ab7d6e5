/*
 * Carries printer groups from the refresh loop to a status reader on another thread. An emitted
 * signal runs its lambda at once, which wraps the groups in a keyed post; the worker's thread
 * later hands that post to serve, which picks the matching read of the StatusObject. The mutex
 * covers just the held list, not the posts.
 */
#include "SingelStatusThread.h"

#include <cstring>

namespace {

// The first printer's URI stands for the whole group, since its members share one device.
QString usbDevice(const PrinterGroup &group)
{
    return group.isEmpty() ? QString() : QString::fromUtf8(group.first().deviceUri);
}

} // namespace

SingelStatusThread::SingelStatusThread(QObject *parent)
    : QObject(parent)
    , worker(
          LatestPostWorker<Post, PostKey>::AtStop::DropWaiting, [this](Post &post) { serve(post); })
{
    // Direct: the post is queued on the emitting thread, and the worker's
    // thread takes it from there.
    connect(
        this, &SingelStatusThread::update_status, this,
        [this](const QList<Printer_struct> &printers) {
            // A group still waiting for this device is replaced, while groups of other devices
            // keep their places.
            worker.post(
                { PostKind::UsbGroup, usbDevice(printers) }, { PostKind::UsbGroup, { printers } });
        },
        Qt::DirectConnection);
    connect(
        this, &SingelStatusThread::update_net_status, this,
        [this](const QList<QList<Printer_struct>> &printers_list) {
            worker.post({ PostKind::NetGroups, QString() }, { PostKind::NetGroups, printers_list });
        },
        Qt::DirectConnection);
}

SingelStatusThread::~SingelStatusThread()
{
    // The thread reads through `object`: it ends before any member goes.
    stop();
}

void SingelStatusThread::start()
{
    worker.start();
}

void SingelStatusThread::stop()
{
    worker.stop();
}

void SingelStatusThread::serve(const Post &post)
{
    // value(0) yields an empty group when the post has none, and the status read returns at once
    // on that.
    if (post.kind == PostKind::UsbGroup)
        object.update_status(post.groups.value(0));
    else
        object.update_net_status(post.groups);
}

void SingelStatusThread::postStatus(const PrinterGroup &printers)
{
    emit update_status(printers);
}

void SingelStatusThread::postNetStatus(const QList<PrinterGroup> &printers_list)
{
    emit update_net_status(printers_list);
}

bool SingelStatusThread::setPrinters(const QList<Printer_struct> &printers)
{
    std::lock_guard<std::mutex> guard(mutex);
    const char *given = printers.isEmpty() ? "" : printers.first().name;
    const char *mine = held.isEmpty() ? "" : held.first().name;
    if (std::strncmp(given, mine, sizeof(Printer_struct::name)) != 0)
        return false;
    held = printers;
    return true;
}

void SingelStatusThread::repostPrinters()
{
    QList<Printer_struct> copy;
    {
        // Copied under the lock and emitted after its release: the slot runs directly inside the
        // emit, so the mutex would otherwise stay held while posting.
        std::lock_guard<std::mutex> guard(mutex);
        copy = held;
    }
    if (!copy.isEmpty())
        emit update_status(copy);
}

int SingelStatusThread::replacedPosts() const
{
    return worker.replacedCount();
}
