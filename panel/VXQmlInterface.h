#pragma once

#include "TonerPageCounters.h"
#include "UIStruct.h"
#include "Worker.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class UInterface;

// The one object the QML screens talk to ("vxInterface"). A screen sends a
// command number and a JSON text; the text becomes the command's record, the
// relay carries it to the dispatcher, and each result comes back as JSON
// through cmdResult (cmdResult_status for the status every second, cmdUpdate
// for progress). The current printer, its status and the printer list are
// also written into the screens' data object, where every screen binds to
// them.
//
// QML reads the command vocabulary through this type: VXInterface.CMD_Scan,
// VXInterface.Status_Error, VXInterface.Offline and so on.
//
// Everything here runs in the GUI thread.
class VXQmlInterface : public QObject
{
    Q_OBJECT
    // Makes UIStruct a related meta-object, so QML finds its enumerations
    // under this type's name.
    Q_ENUMS(UIStruct::CmdType UIStruct::CMDState UIStruct::SIMPLE_STATUS UIStruct::EnumStatus)
    Q_PROPERTY(bool appRuning READ getAppRuning WRITE setAppRuning)
    Q_PROPERTY(bool isMainView READ getIsMainView WRITE setIsMainView)

public:
    explicit VXQmlInterface(QObject *parent = nullptr);
    // With the dispatcher's options (tests).
    explicit VXQmlInterface(Worker::Options options, QObject *parent = nullptr);
    ~VXQmlInterface() override;

    Q_INVOKABLE QString version();
    Q_INVOKABLE void setScanDataHandle(QVariant scanData);
    Q_INVOKABLE QObject *getScanDataHandle();
    // Sends a command; its outcome arrives as a signal. `mode` 0 sends it on,
    // any other mode waits for its result (only for the printer search and
    // the image save).
    Q_INVOKABLE void setCmd(int cmd, QString data = QString(), int mode = 0);

    bool getAppRuning() const { return appRuning; }
    void setAppRuning(bool running) { appRuning = running; }
    bool getIsMainView() const;
    void setIsMainView(bool shown);

    // The help page of a status code. Stand-in until the help pages are
    // built: no page yet.
    QString spliceErrorUrl(int errorCode);
    // Prints the test page on the current printer; always 0. Stand-in until
    // the test page is built: nothing is printed yet.
    int printTestPage();

    UInterface *relay() const { return uinterface; }
    QStringList deviceNames() const { return printerNames; }

signals:
    void cmdUpdate(int cmd, int result, int state, QString data = QString());
    void cmdResult(int cmd, int result, QString data = QString());
    void cmdResult_status(int cmd, int result, QString data = QString());
    void cmdTonerConfirm();
    void cmdTonerReset();
    void signal_searchCanceled();
    void signal_searchComplete();
    void signal_deviceConnectCompleted();

public slots:
    void slot_cmdComplete(int cmd, int result, QVariant data);
    void slot_cmdUpdate(int cmd, int result, int state, QVariant data);

private:
    // The command's record from the screen's text; false when it cannot be
    // parsed.
    bool payloadOf(int cmd, const QString &data, QVariant *payload);
    // The JSON the screens receive for a result; `text` is the result's own
    // text, kept where the command has no writer.
    QString resultText(int cmd, const QVariant &data, const QString &text);
    // The three writers that also keep their object on the data object;
    // false without one.
    bool deviceListToJson(const QVariant &data, QString *text);
    bool currentDeviceToJson(const UIStruct_device &device, QString *text);
    bool statusToJson(const UIStruct_status &shown, QString *text);
    void tonerPageStep();

    QPointer<QObject> scanData;
    int busy = 0;
    UInterface *uinterface = nullptr;
    QStringList printerNames;
    bool appRuning = true;
    TonerPageCounters tonerCounters;
};
