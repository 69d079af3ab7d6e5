#pragma once

#include "UIStruct.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// Stands in for the panel's QML bridge (`vxInterface`) when the screens run
// without a printer: it answers the screens' questions with fixed values,
// records every command a screen sends, and lets a test or the screenshot
// tool deliver results as the real bridge would.
class StandInInterface : public QObject
{
    Q_OBJECT
    // Makes the command, state and status enumerations readable through
    // this type in QML (VXInterface.CMD_IsRetry), as on the real bridge.
    Q_PROPERTY(UIStruct::CmdType lastCommand READ lastCommand)
    Q_PROPERTY(bool appRuning READ appRuning WRITE setAppRuning)
    Q_PROPERTY(bool isMainView READ isMainView WRITE setIsMainView)
    // Controls of the stand-in itself.
    Q_PROPERTY(bool rightToLeft MEMBER m_rightToLeft NOTIFY rightToLeftChanged)
    Q_PROPERTY(QString shopUrl MEMBER m_shopUrl)
    Q_PROPERTY(int flickerCalls READ flickerCalls)
    Q_PROPERTY(int testPagesPrinted READ testPagesPrinted)
    // Why a test page is not sent, as the bridge answers it ("": sent).
    Q_PROPERTY(QString testPageReason MEMBER m_testPageReason)
    // The printers the search finds, as the bridge writes them into
    // `model_deviceList`, and the index it names as the first device.
    Q_PROPERTY(QVariantList deviceList MEMBER m_deviceList)
    Q_PROPERTY(int firstDevice MEMBER m_firstDevice)
    // Copy zoom percentages keyed "paper/original"; every other pair is 100.
    Q_PROPERTY(QVariantMap scalingValues MEMBER m_scalingValues)
    // The address the address file holds for every printer.
    Q_PROPERTY(QString savedAddress MEMBER m_savedAddress)
    // What saveImage answers, and the path the save dialog returns ("" as
    // when the user cancels it).
    Q_PROPERTY(int saveImageResult MEMBER m_saveImageResult)
    Q_PROPERTY(QString saveFileAnswer MEMBER m_saveFileAnswer)
    Q_PROPERTY(int scanCancels READ scanCancels)
    // The bridge's busy gate: when on, a command sent while an earlier one
    // still waits for its result is dropped without an answer, as the panel's
    // bridge drops it; any result, the status included, opens the gate again.
    // Off by default: most tests send and answer by hand.
    Q_PROPERTY(bool dropsWhileBusy MEMBER m_dropsWhileBusy)
    Q_PROPERTY(bool busy READ busy)

public:
    explicit StandInInterface(QObject *parent = nullptr);

    UIStruct::CmdType lastCommand() const;
    bool appRuning() const { return m_appRuning; }
    void setAppRuning(bool running) { m_appRuning = running; }
    bool isMainView() const { return m_isMainView; }
    void setIsMainView(bool mainView) { m_isMainView = mainView; }
    int flickerCalls() const { return m_flickerCalls; }
    int testPagesPrinted() const { return m_testPagesPrinted; }
    int scanCancels() const { return m_scanCancels; }
    bool busy() const { return m_busy; }
    void setRightToLeft(bool rightToLeft);

    // The commands the screens sent, oldest first: {"cmd": int, "data": string}.
    Q_INVOKABLE QVariantList commands() const { return m_commands; }
    // The commands the busy gate dropped, oldest first, in the same form.
    Q_INVOKABLE QVariantList droppedCommands() const { return m_dropped; }
    // The indexes the screens selected printers by, oldest first.
    Q_INVOKABLE QVariantList connectedDevices() const { return m_connected; }
    // The image records given to saveImage and deleteImage, oldest first.
    Q_INVOKABLE QStringList savedImages() const { return m_savedImages; }
    Q_INVOKABLE QStringList deletedImages() const { return m_deletedImages; }
    // The save dialogs asked for, oldest first: {"title", "path", "filter"}.
    Q_INVOKABLE QVariantList saveFileRequests() const { return m_saveFileRequests; }
    // Forgets the commands, the selections, the image records and the dialogs.
    Q_INVOKABLE void clearCommands();
    Q_INVOKABLE void deliverResult(int cmd, int result, const QString &data = QString());
    // A status result as the bridge delivers it each second: the status
    // record (JSON) written into the screens' data object while the gate is
    // still as it was, then the gate opened, then cmdResult_status.
    Q_INVOKABLE void deliverStatus(int result, const QString &data);
    Q_INVOKABLE void deliverUpdate(int cmd, int result, int state, const QString &data);
    // The status record the bridge hands the screens for a printer that
    // reports that code, its texts as the status texts give them.
    Q_INVOKABLE QVariantMap statusOf(int code) const;
    // The visible top-level window of that object name, for dialogs that a
    // dialog opens by itself; null when there is none.
    Q_INVOKABLE QObject *findWindow(const QString &objectName) const;

    // What the screens call.
    Q_INVOKABLE QString version() const { return QStringLiteral("1.0.82"); }
    Q_INVOKABLE void setScanDataHandle(QObject *scanData) { m_scanData = scanData; }
    Q_INVOKABLE QObject *getScanDataHandle() const { return m_scanData; }
    Q_INVOKABLE QStringList searchDeviceList();
    Q_INVOKABLE void cancelSearch() { emit signal_searchCanceled(); }
    Q_INVOKABLE void connectDevice(int index);
    Q_INVOKABLE void setCmd(int cmd, const QString &data, int mode);
    Q_INVOKABLE void setCmd(int cmd, const QString &data) { setCmd(cmd, data, 0); }
    Q_INVOKABLE void setCmd(int cmd) { setCmd(cmd, QString(), 0); }
    Q_INVOKABLE void cancelScan() { ++m_scanCancels; }
    Q_INVOKABLE void openFilePath(const QString &filepath);
    Q_INVOKABLE QString getTempFilename(const QString &origin_file_name, const QString &str) const;
    Q_INVOKABLE QString getImageFilename(
        const QString &filename, int angle, int brightness, int contrast) const;
    Q_INVOKABLE int saveImage(const QString &data)
    {
        m_savedImages.append(data);
        return m_saveImageResult;
    }
    Q_INVOKABLE int deleteImage(const QString &data)
    {
        m_deletedImages.append(data);
        return 0;
    }
    Q_INVOKABLE QString validscanpath(const QString &path) const;
    Q_INVOKABLE QString defaultscanpath() const;
    Q_INVOKABLE QString get_scanfilename() const { return QStringLiteral("scan"); }
    Q_INVOKABLE QString get_savefile(
        const QString &title, const QString &path, const QString &filter);
    Q_INVOKABLE QString get_scanpath(const QString &, const QString &) { return {}; }
    Q_INVOKABLE QString get_txt(const QString &filename) const;
    Q_INVOKABLE int get_times_sn(const QString &) const { return -1; }
    Q_INVOKABLE void set_times_sn(const QString &, int) { }
    Q_INVOKABLE int get_tonerPage_sn(const QString &) const { return -1; }
    Q_INVOKABLE void set_tonerPage_sn(const QString &, int) { }
    Q_INVOKABLE void delete_tonerPage_sn(const QString &) { }
    Q_INVOKABLE bool changIpByPrinterName(const QString &) { return false; }
    Q_INVOKABLE int get_language() const;
    Q_INVOKABLE int get_country() const;
    Q_INVOKABLE int getScalingValue(int outputSize, int inputSize) const;
    Q_INVOKABLE int sloveUiFlicker() { return ++m_flickerCalls, 0; }
    Q_INVOKABLE int uiDelayTime(int) { return 0; }
    Q_INVOKABLE int printTestPage() { return ++m_testPagesPrinted, 0; }
    Q_INVOKABLE QString printTestPageWhyNotSent()
    {
        ++m_testPagesPrinted;
        return m_testPageReason;
    }
    Q_INVOKABLE int setFtForAdvanced() const;
    Q_INVOKABLE int setFtForCopy() const;
    Q_INVOKABLE QString getUrl() const { return m_shopUrl; }
    Q_INVOKABLE bool getCntr() const { return m_rightToLeft; }
    Q_INVOKABLE bool getCountry() const { return false; }
    Q_INVOKABLE QString getIpStrByPrinterName(const QString &) const { return m_savedAddress; }
    Q_INVOKABLE QString spliceErrorUrl(int) const { return {}; }
    Q_INVOKABLE QString getKeyFromConfig(const QString &, const QString &) const { return {}; }
    Q_INVOKABLE bool getOpenFilePathMethod() const { return true; }

signals:
    void cmdUpdate(int cmd, int result, int state, const QString &data);
    void cmdResult(int cmd, int result, const QString &data);
    void cmdResult_status(int cmd, int result, const QString &data);
    void cmdTonerConfirm();
    void cmdTonerReset();
    void signal_searchCanceled();
    void signal_searchComplete();
    void signal_deviceConnectCompleted();
    void rightToLeftChanged();

private:
    QVariantList m_commands;
    QVariantList m_dropped;
    QVariantList m_connected;
    QVariantList m_deviceList;
    QVariantMap m_scalingValues;
    QString m_savedAddress;
    QStringList m_savedImages;
    QStringList m_deletedImages;
    QVariantList m_saveFileRequests;
    QString m_saveFileAnswer;
    QPointer<QObject> m_scanData;
    QString m_shopUrl;
    QString m_testPageReason;
    int m_flickerCalls = 0;
    int m_testPagesPrinted = 0;
    int m_saveImageResult = 0;
    int m_scanCancels = 0;
    int m_firstDevice = 0;
    bool m_appRuning = true;
    bool m_isMainView = true;
    bool m_rightToLeft = false;
    bool m_dropsWhileBusy = false;
    bool m_busy = false;
};
