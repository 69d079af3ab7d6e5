/*
 * Plays the bridge between the screens and a printer. Commands arrive through setCmd, which
 * records them and shuts the busy gate; a test then answers with deliverResult or deliverStatus,
 * which open the gate and emit the signals the screens listen to. Status, device list and current
 * device are also written as properties into the data object given to setScanDataHandle, and are
 * skipped while there is none. File names and font sizes come from ScreenFiles and LocaleRules.
 */
#include "StandInInterface.h"

#include "LocaleRules.h"
#include "ScreenFiles.h"
#include "StatusPaser.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <QWindow>

StandInInterface::StandInInterface(QObject *parent)
    : QObject(parent)
{ }

UIStruct::CmdType StandInInterface::lastCommand() const
{
    // With nothing recorded this is only a placeholder; check commands() to tell it from a real
    // CMD_GetDefaultPrinter.
    if (m_commands.isEmpty())
        return UIStruct::CMD_GetDefaultPrinter;
    return static_cast<UIStruct::CmdType>(m_commands.last().toMap().value("cmd").toInt());
}

void StandInInterface::setRightToLeft(bool rightToLeft)
{
    if (m_rightToLeft == rightToLeft)
        return;
    m_rightToLeft = rightToLeft;
    emit rightToLeftChanged();
}

void StandInInterface::clearCommands()
{
    // The records go, but the busy gate and the call counters stay, so a command still waiting for
    // its result keeps the gate shut.
    m_commands.clear();
    m_dropped.clear();
    m_connected.clear();
    m_savedImages.clear();
    m_deletedImages.clear();
    m_saveFileRequests.clear();
}

void StandInInterface::deliverResult(int cmd, int result, const QString &data)
{
    // Status results leave through their own signal, cmdResult_status, and never through
    // cmdResult.
    if (cmd == UIStruct::CMD_GetStatus) {
        deliverStatus(result, data);
        return;
    }
    // Opened before the signal, so a screen that sends its next command from the result handler
    // isn't dropped.
    m_busy = false;
    emit cmdResult(cmd, result, data);
}

void StandInInterface::deliverStatus(int result, const QString &data)
{
    // The bridge's order: the screens see the new status while the gate is
    // still shut by a command they sent before it; only then does it open.
    const QJsonObject status = QJsonDocument::fromJson(data.toUtf8()).object();
    // Text that isn't a JSON object parses to an empty one; the screens then keep their last
    // status, though the signal below is still sent.
    if (m_scanData && !status.isEmpty())
        m_scanData->setProperty("deviceStatus", status);
    m_busy = false;
    emit cmdResult_status(UIStruct::CMD_GetStatus, result, data);
}

void StandInInterface::deliverUpdate(int cmd, int result, int state, const QString &data)
{
    // An update is progress, not a result, so the gate stays as it is.
    emit cmdUpdate(cmd, result, state, data);
}

QVariantMap StandInInterface::statusOf(int code) const
{
    UIStruct_status status;
    status.status = code;
    status.toner = 80;
    status.error_str = StatusPaser::getErrorStr(code, 0);
    StatusPaser::applyCode(code, &status);
    return { { "status", status.status }, { "simple_status", status.simple_status },
        { "toner", status.toner }, { "enableScan", status.enableScan },
        { "enableCopy", status.enableCopy }, { "enableSetting", status.enableSetting },
        { "nextpage", status.nextpage }, { "error_str", status.error_str },
        { "error_detail", status.error_detail }, { "error_url", QString() },
        { "simple_status_str", status.simple_status_str } };
}

QObject *StandInInterface::findWindow(const QString &objectName) const
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        // Hidden windows are passed over, so a dialog that was closed but not destroyed is not
        // found.
        if (window->isVisible() && window->objectName() == objectName)
            return window;
    }
    return nullptr;
}

QStringList StandInInterface::searchDeviceList()
{
    QStringList names;
    for (const QVariant &device : qAsConst(m_deviceList))
        names.append(device.toMap().value(QStringLiteral("name")).toString());
    if (m_scanData) {
        // An empty list reports -1 as the first device, whatever firstDevice is set to.
        const int first = m_deviceList.isEmpty() ? -1 : m_firstDevice;
        m_scanData->setProperty("model_deviceList",
            QVariantMap { { "first_device", first }, { "deviceList", m_deviceList } });
    }
    return names;
}

void StandInInterface::connectDevice(int index)
{
    // Recorded before the range check: with two devices, index 2 shows up in connectedDevices()
    // but selects nothing.
    m_connected.append(index);
    if (index < 0 || index >= m_deviceList.size())
        return;
    // The bridge names the new current printer once its selection command
    // has come back, never inside the call.
    const QVariant device = m_deviceList.at(index);
    // The device is captured by value, so changing the list before the timer fires doesn't alter
    // the selection. With this object as the timer's context, the call is dropped if the object is
    // destroyed first.
    QTimer::singleShot(0, this, [this, device] {
        if (m_scanData)
            m_scanData->setProperty("currentDevice", device);
        // The selection's result opens the gate, as every result does.
        m_busy = false;
    });
}

int StandInInterface::getScalingValue(int outputSize, int inputSize) const
{
    // The output size comes first in the key: sizes 1 and 2 look up "1/2", not "2/1".
    return m_scalingValues.value(QString("%1/%2").arg(outputSize).arg(inputSize), 100).toInt();
}

void StandInInterface::setCmd(int cmd, const QString &data, int mode)
{
    Q_UNUSED(mode)
    const QVariantMap command { { "cmd", cmd }, { "data", data } };
    // The busy state is tracked even with dropping off, so turning it on while a command is
    // waiting drops the next one.
    if (m_dropsWhileBusy && m_busy) {
        m_dropped.append(command);
        return;
    }
    m_busy = true;
    m_commands.append(command);
}

void StandInInterface::openFilePath(const QString &filepath)
{
    // A full local path becomes a file: URL, a scheme OpenedUrls handles, so it is recorded there
    // while that object exists.
    QDesktopServices::openUrl(QUrl::fromUserInput(filepath));
}

QString StandInInterface::getTempFilename(const QString &origin_file_name, const QString &str) const
{
    return ScreenFiles::tempFilename(origin_file_name, str);
}

QString StandInInterface::getImageFilename(
    const QString &filename, int angle, int brightness, int contrast) const
{
    return ScreenFiles::imageFilename(filename, angle, brightness, contrast);
}

QString StandInInterface::get_savefile(
    const QString &title, const QString &path, const QString &filter)
{
    m_saveFileRequests.append(
        QVariantMap { { "title", title }, { "path", path }, { "filter", filter } });
    return m_saveFileAnswer;
}

QString StandInInterface::validscanpath(const QString &path) const
{
    return ScreenFiles::validScanPath(path);
}

QString StandInInterface::defaultscanpath() const
{
    return ScreenFiles::defaultScanPath();
}

QString StandInInterface::get_txt(const QString &filename) const
{
    return ScreenFiles::readText(filename);
}

int StandInInterface::setFtForAdvanced() const
{
    // QLocale() is the application's default locale, so a test picks the size, language and
    // country by calling QLocale::setDefault first.
    return LocaleRules::advancedFontSize(QLocale());
}

int StandInInterface::setFtForCopy() const
{
    return LocaleRules::copyFontSize(QLocale());
}

int StandInInterface::get_language() const
{
    return QLocale().language();
}

int StandInInterface::get_country() const
{
    return QLocale().country();
}
