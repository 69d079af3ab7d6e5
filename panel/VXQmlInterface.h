#pragma once

#include "ConfigUrl.h"
#include "DesktopOpener.h"
#include "FileDialogs.h"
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

    // Printer search and choice. The names come in the order of the
    // "deviceList" the search writes into the data object, so an index into
    // one is an index into the other; a failed search gives none.
    Q_INVOKABLE QStringList searchDeviceList();
    Q_INVOKABLE void cancelSearch();
    // An index outside the last list does nothing.
    Q_INVOKABLE void connectDevice(int index);

    // Sends a command; its outcome arrives as a signal. `mode` 0 sends it on,
    // any other mode waits for its result (only for the printer search and
    // the image save).
    Q_INVOKABLE void setCmd(int cmd, QString data = QString(), int mode = 0);

    Q_INVOKABLE void cancelScan();
    // Shows a folder (a path or a "file://" URL) or a page on the desktop.
    Q_INVOKABLE void openFilePath(QString filepath);
    Q_INVOKABLE QString getTempFilename(QString origin_file_name, QString str);
    Q_INVOKABLE QString getImageFilename(QString filename, int angle, int brightness, int contrast);
    // Saves an edited page (image JSON) and waits for it: the edit's result,
    // -1 when the JSON is not a page.
    Q_INVOKABLE int saveImage(QString data);
    // Removes a page's files (image JSON); 0, or -1 when the JSON is not a
    // page (nothing is removed then).
    Q_INVOKABLE int deleteImage(QString data);
    Q_INVOKABLE QString validscanpath(QString path);
    Q_INVOKABLE QString defaultscanpath();
    // "<translated scan name>_yyyyMMddhhmmsszzz".
    Q_INVOKABLE QString get_scanfilename();
    // The save dialog for a PDF, starting at a scan name in `path` (the
    // picture folder when empty); "" when cancelled.
    Q_INVOKABLE QString get_savefile(QString title, QString path, QString filter);
    Q_INVOKABLE QString get_scanpath(QString title, QString path);
    Q_INVOKABLE QString get_txt(QString filename);

    // Toner counters per toner serial (serial.ini in the working folder);
    // -1 when absent.
    Q_INVOKABLE int get_times_sn(QString filename);
    Q_INVOKABLE void set_times_sn(QString serial, int times);
    Q_INVOKABLE int get_tonerPage_sn(QString filename);
    Q_INVOKABLE void set_tonerPage_sn(QString serial, int pageNumber);
    Q_INVOKABLE void delete_tonerPage_sn(QString serial);

    Q_INVOKABLE bool changIpByPrinterName(QString ip);
    // The default locale's QLocale::Language and QLocale::Country.
    Q_INVOKABLE int get_language();
    Q_INVOKABLE int get_country();
    Q_INVOKABLE int get_twolinestext(UIStruct_status status);
    Q_INVOKABLE int getScalingValue(int outputSize, int inputSize);
    // Makes and drops a hidden dialog; the screens call it around opening
    // their own dialogs. 0.
    Q_INVOKABLE int sloveUiFlicker();
    // Blocks the GUI thread for that many microseconds; 0.
    Q_INVOKABLE int uiDelayTime(int delayTimes);
    Q_INVOKABLE int myDebug(char *strings);
    // Prints the test page on the current printer; always 0.
    Q_INVOKABLE int printTestPage() { return printTestPage(nullptr); }
    // The same; `notSentReason`, when given, is left empty once CUPS took the
    // page and otherwise says why it was not sent (CUPS's words where CUPS
    // refused it).
    int printTestPage(QString *notSentReason);
    // The settings screen's form: prints the test page and answers why it
    // was not sent, empty once CUPS took it.
    Q_INVOKABLE QString printTestPageWhyNotSent();
    Q_INVOKABLE char *getResourceString(char *str, char *val1, char *val2);
    Q_INVOKABLE int setFtForAdvanced();
    Q_INVOKABLE int setFtForCopy();
    // The support address of config/config.ini.
    Q_INVOKABLE QString getUrl();
    // Arabic (right to left) and China.
    Q_INVOKABLE bool getCntr();
    Q_INVOKABLE bool getCountry();
    Q_INVOKABLE bool isMainView(bool isMainView);
    // The address the status service last saw for the printer.
    Q_INVOKABLE QString getIpStrByPrinterName(QString printerName);
    // The help page of a status code (every status result carries it).
    Q_INVOKABLE QString spliceErrorUrl(int errorCode);
    Q_INVOKABLE QString getKeyFromConfig(QString filePath, QString key);
    Q_INVOKABLE bool getOpenFilePathMethod();

    bool getAppRuning() const { return appRuning; }
    void setAppRuning(bool running) { appRuning = running; }
    bool getIsMainView() const;
    void setIsMainView(bool shown);

    UInterface *relay() const { return uinterface; }
    QStringList deviceNames() const { return printerNames; }
    // Seams: who answers the file dialogs, and which program opens URLs.
    void setFileDialogs(FileDialogs dialogs) { fileDialogs = std::move(dialogs); }
    void setDesktopOpener(DesktopOpener opener) { desktopOpener = std::move(opener); }
    // How often config/config.ini was read.
    int configReads() const { return configUrl.reads(); }

signals:
    // No default for `data`: a default makes a second signal without it,
    // and a screen's connect() in QML takes that one and never sees the
    // result's text.
    void cmdUpdate(int cmd, int result, int state, QString data);
    void cmdResult(int cmd, int result, QString data);
    void cmdResult_status(int cmd, int result, QString data);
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
    ConfigUrl configUrl;
    FileDialogs fileDialogs = FileDialogs::modal();
    DesktopOpener desktopOpener;
};
