// The real panel's speed and memory, against a simulated MFP, a private
// cupsd and the status service, in a window drawn by the scene graph's
// software renderer. Not a test: it prints its figures.
//
//   tests/isolate --keep "$PWD" -- xvfb-run -a -s "-screen 0 1024x768x24"
//       build/tools/bench/bench_panel [--pages N] [--changes N]
//   (one command line)
//
// - start to first frame: from main() to the first frame the window shows;
// - status change: from the simulator's change to the new state drawn on
//   the main screen (the panel reads the printer every 6 s);
// - resident memory with 1 and with N scanned pages in the scan screen's list;
// - frame time while that list scrolls from top to bottom and back.
#include "PanelDriver.h"
#include "PanelStage.h"
#include "PanelStartup.h"
#include "UIStruct.h"
#include "printer-sim/PrinterStates.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QQuickWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

QElapsedTimer sinceMain;
qint64 firstFrameMs = -1;

// Catches the panel's window when it is first shown, before any frame, and
// notes the end of its first frame.
class FirstFrameWatch : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QQuickWindow *>(watched);
        if (window && event->type() == QEvent::Show && !m_watching) {
            m_watching = true;
            connect(window, &QQuickWindow::frameSwapped, this, [] {
                if (firstFrameMs < 0)
                    firstFrameMs = sinceMain.elapsed();
            });
        }
        return false;
    }

private:
    bool m_watching = false;
};

void watchFirstFrame()
{
    QCoreApplication::instance()->installEventFilter(new FirstFrameWatch);
}
Q_COREAPP_STARTUP_FUNCTION(watchFirstFrame)

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Runs the event loop until the window has drawn one more frame.
bool nextFrame(const PanelDriver &panel, int timeoutMs = 2000)
{
    bool drawn = false;
    const QMetaObject::Connection watch
        = QObject::connect(panel.window(), &QQuickWindow::frameSwapped, [&] { drawn = true; });
    panel.window()->update();
    const bool ok = panel.waitFor([&] { return drawn; }, timeoutMs);
    QObject::disconnect(watch);
    return ok;
}

int statusCode(const PanelDriver &panel)
{
    return panel.shared("deviceStatus").value("status").toInt();
}

void statusChanges(const PanelDriver &panel, sim::SimPrinter &printer, int changes)
{
    std::vector<double> ms;
    const sim::PrinterState states[] = { sim::PrinterState::CoverOpen, sim::PrinterState::Ready };
    for (int i = 0; i < changes; ++i) {
        const sim::NamedState &next = sim::stateOf(states[i % 2]);
        QElapsedTimer clock;
        sim::show(printer.status(), next.state);
        clock.start();
        const bool seen = panel.waitFor(
            [&] {
                const QJsonObject status = panel.shared("deviceStatus");
                return statusCode(panel) == next.printerStatus
                    && panel.statusText() == status.value("simple_status_str").toString();
            },
            20000);
        if (!seen || !nextFrame(panel)) {
            std::printf("status change to %s: not shown within 20 s\n", next.name);
            return;
        }
        ms.push_back(clock.nsecsElapsed() / 1e6);
        std::printf("status change to %-10s shown after %6.0f ms (\"%s\")\n", next.name, ms.back(),
            qUtf8Printable(panel.statusText()));
    }
    std::printf(
        "status change: mean %.0f ms, worst %.0f ms; target: one poll cycle (6000 ms) + 100 ms\n",
        std::accumulate(ms.begin(), ms.end(), 0.0) / ms.size(),
        *std::max_element(ms.begin(), ms.end()));
}

bool scanPages(const PanelDriver &panel, int pages, long *oneKiB)
{
    if (!panel.click(QStringLiteral("scanTile"), 20000))
        return false;
    panel.write(QStringLiteral("colorCombo"), "currentIndex", 0);
    panel.write(QStringLiteral("qualityCombo"), "currentIndex", 0);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !panel.click(QStringLiteral("scanAgainButton")))
            return false;
        if (!panel.click(QStringLiteral("scanButton")))
            return false;
        if (!panel.waitFor([&] { return panel.read("pages", "count").toInt() == i + 1; }, 120000))
            return false;
        if (i == 0) {
            panel.settle(500);
            *oneKiB = residentKiB();
        }
    }
    std::printf(
        "scanned %d colour pages (low quality) in %.1f s\n", pages, clock.elapsed() / 1000.0);
    return true;
}

void scrollList(const PanelDriver &panel)
{
    QObject *grid = panel.find(QStringLiteral("imageView"));
    const double end
        = grid->property("contentHeight").toDouble() - grid->property("height").toDouble();
    std::vector<double> ms;
    auto scrollTo = [&](double y) {
        grid->setProperty("contentY", y);
        QElapsedTimer clock;
        clock.start();
        if (nextFrame(panel))
            ms.push_back(clock.nsecsElapsed() / 1e6);
    };
    for (double y = 0; y <= end; y += 12)
        scrollTo(y);
    for (double y = end; y >= 0; y -= 12)
        scrollTo(y);
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) {
        std::printf("scrolling: no frames\n");
        return;
    }
    std::printf(
        "scrolling %.0f px of pages, %zu frames: median %.1f ms, 95th %.1f ms, worst %.1f ms\n",
        end, ms.size(), ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back());
}

} // namespace

int main(int argc, char **argv)
{
    sinceMain.start();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int pages = 100;
    int changes = 4;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--pages") == 0)
            pages = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--changes") == 0)
            changes = std::max(1, std::atoi(argv[i + 1]));
    }
    // The stage (scheduler, printer, service) is ready before the clock
    // that counts: the panel's own start is what is measured.
    PanelStage stage(true);
    if (!stage.fault().isEmpty()) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(stage.fault()));
        return 1;
    }
    sinceMain.restart();
    return runPanel(argc, argv, QUrl(QStringLiteral("qrc:/main.qml")),
        [&](QQmlApplicationEngine &engine, VXQmlInterface &bridge) {
            const PanelDriver panel(engine, bridge);
            panel.waitFor([] { return firstFrameMs >= 0; }, 10000);
            std::printf("start to first frame: %lld ms (target < 1000 ms)\n",
                static_cast<long long>(firstFrameMs));
            if (!panel.waitFor([&] { return panel.statusShown(); }, 30000)) {
                std::printf("the printer's status never showed\n");
                return 1;
            }
            std::printf("start to the printer's status on screen: %lld ms\n",
                static_cast<long long>(sinceMain.elapsed()));
            statusChanges(panel, stage.printer(), changes);
            long oneKiB = 0;
            if (!scanPages(panel, pages, &oneKiB)) {
                std::printf("the scan stopped\n");
                return 1;
            }
            panel.settle(1000);
            const long manyKiB = residentKiB();
            std::printf(
                "resident memory: %ld KiB with 1 page, %ld KiB with %d pages (%+.0f KiB a page)\n",
                oneKiB, manyKiB, pages, double(manyKiB - oneKiB) / std::max(1, pages - 1));
            scrollList(panel);
            std::fflush(stdout);
            return 0;
        });
}
