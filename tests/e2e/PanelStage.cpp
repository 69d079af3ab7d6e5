#include "PanelStage.h"

#include "printer-sim/PrinterStates.h"
#include "support/TreeProgram.h"

#include <QDir>

const QString PanelStage::queue = QStringLiteral("Tessiro_M3");

PanelStage::PanelStage(bool softwareRendering, const QByteArray &locale)
    : m_printer("127.0.0.5")
{
    // The tests' environment asks for the offscreen platform, which draws
    // no pictures.
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (softwareRendering)
        qputenv("QT_QUICK_BACKEND", "software");
    else
        qunsetenv("QT_QUICK_BACKEND");
    // The panel takes its language and direction from the system locale,
    // which Qt reads from these variables whether or not the C library has
    // the locale installed; LANGUAGE would add languages of the caller's.
    qputenv("LANG", locale);
    qputenv("LC_ALL", locale);
    qunsetenv("LANGUAGE");
    qputenv("HOME", m_home.path().toLocal8Bit());
    // The user's scan folder, where the panel copies each page.
    QDir(m_home.path()).mkpath(QStringLiteral("Pictures"));

    if (!m_cups.isRunning() || !m_cups.addQueue(queue, QStringLiteral("socket://127.0.0.5:9100"))) {
        m_fault = QStringLiteral("no private scheduler with the queue");
        return;
    }
    if (!m_printer.start()) {
        m_fault = QStringLiteral("no simulated printer on 127.0.0.5");
        return;
    }
    sim::show(m_printer.status(), sim::PrinterState::Ready);

    m_service.setProcessChannelMode(QProcess::ForwardedChannels);
    startTreeProgram(m_service, QString::fromLocal8Bit(QNZEL_SERVICE_PROGRAM));
    if (!m_service.waitForStarted(10000))
        m_fault = QStringLiteral("the status service did not start");
}

PanelStage::~PanelStage()
{
    if (m_service.state() != QProcess::NotRunning) {
        m_service.terminate();
        if (!m_service.waitForFinished(10000))
            m_service.kill();
    }
    m_printer.stop();
}
