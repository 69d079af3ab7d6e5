#pragma once

#include "printer-sim/SimPrinter.h"
#include "support/CupsFixture.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// What the real panel needs around it to work a printer, all of the test's
// own: a simulated MFP on 127.0.0.5 in the state "ready", a private CUPS
// scheduler with one queue for it, and the status service. Made before
// runPanel; the process must run inside tests/isolate on an X server.
class PanelStage
{
public:
    static const QString queue;

    // Sets the panel's environment: a window on the X server ($DISPLAY),
    // the texts and direction of `locale` (a POSIX locale name such as
    // de_DE.UTF-8), a home folder of the stage's own; with
    // `softwareRendering` the scene graph's software renderer.
    explicit PanelStage(bool softwareRendering = false,
        const QByteArray &locale = QByteArrayLiteral("en_US.UTF-8"));
    ~PanelStage();
    PanelStage(const PanelStage &) = delete;
    PanelStage &operator=(const PanelStage &) = delete;

    // "" once everything runs, else what did not start.
    QString fault() const { return m_fault; }
    sim::SimPrinter &printer() { return m_printer; }

private:
    QTemporaryDir m_home;
    CupsFixture m_cups;
    sim::SimPrinter m_printer;
    QProcess m_service;
    QString m_fault;
};
