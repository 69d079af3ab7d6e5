#pragma once

#include "UIStruct.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

// The screens speak JSON, the command layer speaks UIStruct_ records: this
// maps one to the other in both directions. The keys are the records' field
// names.
//
// Parsers take the screen's UTF-8 text and return 0, or -1 when the text is
// not a JSON object with members or lacks one of the record's keys. Keys are
// read in a fixed order and reading stops at the first one missing, so the
// fields before it are already set. A key present with a value of another
// type is no error: it reads as 0, false or "".
//
// Writers give Qt's indented JSON document text.
class RecordJson
{
public:
    static int parseScanSettings(const QString &text, UIStruct_scanSettings *settings);
    static int parseCopySettings(const QString &text, UIStruct_copySettings *settings);
    static int parseWifi(const QString &text, UIStruct_wifi *settings);
    static int parseSoftap(const QString &text, UIStruct_softap *settings);
    static int parseIpv4(const QString &text, UIStruct_ipv4 *settings);
    static int parseCommonSettings(const QString &text, UIStruct_commonSettings *settings);
    static int parseSavetime(const QString &text, UIStruct_savetime *settings);
    static int parsePassword(const QString &text, UIStruct_password *settings);
    static int parseChangeIp(const QString &text, UIStruct_changeip *settings);
    static int parseAdvancedSettings(const QString &text, UIStruct_advanced_settings *settings);
    static int parseEnable(const QString &text, int *enable);
    static int parseNet(const QString &text, UIStruct_net *settings);
    static int parsePdf(const QString &text, UIStruct_pdf *settings);
    static int parseImage(const QString &text, UIStruct_image *settings);

    // What the device-list writer makes of a printer list.
    struct DeviceList
    {
        QJsonArray devices;
        QStringList names; // queue names, in list order
        int firstDevice = -1; // the printer the screens choose first; -1 for none
    };
    static DeviceList deviceList(const QList<UIStruct_device> &devices);
    static QJsonObject deviceObject(const UIStruct_device &device);
    // The status as the screens show it: `simpleStatusText` and `errorUrl`
    // are the bridge's.
    static QJsonObject statusObject(
        const UIStruct_status &status, const QString &simpleStatusText, const QString &errorUrl);

    static QString commonSettingsToJson(const UIStruct_commonSettings &settings);
    static QString softapToJson(const UIStruct_softap &settings);
    static QString wifiToJson(const UIStruct_wifi &settings);
    static QString ipv4ToJson(const UIStruct_ipv4 &settings);
    static QString netToJson(const UIStruct_net &settings);
    static QString savetimeToJson(const UIStruct_savetime &settings);
    static QString passwordToJson(const UIStruct_password &settings);
    static QString changeIpToJson(const UIStruct_changeip &settings);
    static QString autoChangeIpToJson(const UIStruct_autochangeip_settings &settings);
    static QString advancedSettingsToJson(const UIStruct_advanced_settings &settings);
    static QString enableToJson(int enable);
    static QString tonerPageNumberToJson(int pageNumber);
    static QString scanProgressToJson(const UIStruct_ScanPara &progress);

    static QString text(const QJsonObject &object);
    static QString text(const QJsonArray &array);

    // The value rules of the parsers. An int is a number with an integral
    // value inside the int range; anything else, also a number beyond that
    // range, reads as 0.
    static int toInt(const QJsonValue &value);
    // The image record's numbers: a boolean, a number, or a number written
    // as text; truncated toward zero and held to the int range, 0 for what
    // is not a finite number.
    static int toImageNumber(const QJsonValue &value);

    // The text with the value of every "password" key, at any depth,
    // replaced: what may go into a log. A text that is no JSON document is
    // not shown at all.
    static QString maskedForLog(const QString &text);
};
