#include "StandInInterface.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <QWindow>

StandInInterface::StandInInterface(QObject *parent)
    : QObject(parent)
{ }

UIStruct::CmdType StandInInterface::lastCommand() const
{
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

void StandInInterface::deliverResult(int cmd, int result, const QString &data)
{
    if (cmd == UIStruct::CMD_GetStatus)
        emit cmdResult_status(cmd, result, data);
    else
        emit cmdResult(cmd, result, data);
}

void StandInInterface::deliverStatus(int result, const QString &data)
{
    emit cmdResult_status(UIStruct::CMD_GetStatus, result, data);
}

void StandInInterface::deliverUpdate(int cmd, int result, int state, const QString &data)
{
    emit cmdUpdate(cmd, result, state, data);
}

QObject *StandInInterface::findWindow(const QString &objectName) const
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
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
        const int first = m_deviceList.isEmpty() ? -1 : m_firstDevice;
        m_scanData->setProperty("model_deviceList",
            QVariantMap { { "first_device", first }, { "deviceList", m_deviceList } });
    }
    return names;
}

void StandInInterface::connectDevice(int index)
{
    m_connected.append(index);
    if (index < 0 || index >= m_deviceList.size())
        return;
    // The bridge names the new current printer once its selection command
    // has come back, never inside the call.
    const QVariant device = m_deviceList.at(index);
    QTimer::singleShot(0, this, [this, device] {
        if (m_scanData)
            m_scanData->setProperty("currentDevice", device);
    });
}

int StandInInterface::getScalingValue(int outputSize, int inputSize) const
{
    return m_scalingValues.value(QString("%1/%2").arg(outputSize).arg(inputSize), 100).toInt();
}

void StandInInterface::setCmd(int cmd, const QString &data, int mode)
{
    Q_UNUSED(mode)
    m_commands.append(QVariantMap { { "cmd", cmd }, { "data", data } });
}

void StandInInterface::openFilePath(const QString &filepath)
{
    QDesktopServices::openUrl(QUrl::fromUserInput(filepath));
}

QString StandInInterface::getTempFilename(const QString &origin_file_name, const QString &str) const
{
    const QFileInfo info(origin_file_name);
    return info.absolutePath() + QLatin1Char('/') + str + info.fileName();
}

QString StandInInterface::getImageFilename(
    const QString &filename, int angle, int brightness, int contrast) const
{
    return getTempFilename(filename, QString("%1_%2_%3_").arg(angle).arg(brightness).arg(contrast));
}

QString StandInInterface::validscanpath(const QString &path) const
{
    if (!path.isEmpty() && QFileInfo(path).isDir())
        return path;
    return defaultscanpath();
}

QString StandInInterface::defaultscanpath() const
{
    const QStringList pictures
        = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? QString() : pictures.first();
}

QString StandInInterface::get_txt(const QString &filename) const
{
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll());
}

int StandInInterface::get_language() const
{
    return QLocale().language();
}

int StandInInterface::get_country() const
{
    return QLocale().country();
}
