/*
 * Converts between JSON text and the UIStruct_ records. On the way in, a text passes the
 * repeated-key scan, Qt's parser and a check for an object with members; then a FieldReader stores
 * its values in the record key by key until one is missing. On the way out, a writer builds a
 * QJsonObject from the record, and those that return a string pass it through text(). Nested
 * network parts are turned back into text and go through the same parsers again. Nothing is kept
 * between calls: results land in the caller's record, which can be partly filled after a failure.
 */
#include "RecordJson.h"

#include <QDebug>
#include <QJsonDocument>
#include <QLocale>
#include <QSet>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A key's text as the JSON parser reads it: a string literal's bytes, quotes
// excluded.
QString keyText(const QByteArray &literal)
{
    if (!literal.contains('\\'))
        return QString::fromUtf8(literal);
    // An array of one string holds no object, so the parser's escapes are
    // borrowed safely.
    const QJsonDocument decoded = QJsonDocument::fromJson("[\"" + literal + "\"]");
    // A literal whose escapes the parser refuses is compared by its raw text; the real parse of
    // the whole document follows and decides on it.
    return decoded.isArray() ? decoded.array().at(0).toString() : QString::fromUtf8(literal);
}

// Whether some object in the text names a key twice. Qt's parser keeps the
// last value and loses the memory of the others (Qt 5.15), so such texts are
// refused before it sees them. The scan follows only strings and brackets;
// whether the rest is JSON is the parser's business.
bool repeatsAKey(const QByteArray &text)
{
    // One open bracket. An array gets a level too, so that its commas and strings are not taken
    // for those of the object around it.
    struct Level
    {
        bool isObject;
        // True where the next string is a key: after '{' and after a comma of the object. It turns
        // false once the key is read, so a string value is not taken for a key.
        bool expectKey;
        // Keys of this object alone. In {"a":"b","c":{"a":1}} the outer level holds a and c, the
        // inner one its own a, and nothing repeats.
        QSet<QString> keys;
    };
    std::vector<Level> levels;
    for (int i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '"') {
            // Both `start` and `i` now stand on the first byte after the opening quote. The inner
            // loop leaves `i` on the closing quote, which the outer loop's ++i then steps over.
            const int start = ++i;
            // A backslash takes the byte after it along, so an escaped quote does not end the
            // string. If the text breaks off right after a backslash, `i` ends one past the size,
            // hence the std::min below.
            while (i < text.size() && text.at(i) != '"')
                i += text.at(i) == '\\' ? 2 : 1;
            // String values and strings in arrays end here; they had to be walked over all the
            // same, since brackets and commas inside them do not count.
            if (levels.empty() || !levels.back().isObject || !levels.back().expectKey)
                continue;
            Level &level = levels.back();
            level.expectKey = false;
            const QString key = keyText(text.mid(start, std::min(i, int(text.size())) - start));
            if (level.keys.contains(key))
                return true;
            level.keys.insert(key);
        } else if (c == '{' || c == '[') {
            levels.push_back({ c == '{', c == '{', {} });
        } else if ((c == '}' || c == ']') && !levels.empty()) {
            // The kind of bracket is not compared with the one that opened the level, and a
            // surplus closing bracket is passed over: such a text is left to the parser to refuse.
            levels.pop_back();
        } else if (c == ',' && !levels.empty() && levels.back().isObject) {
            levels.back().expectKey = true;
        }
    }
    return false;
}

// The screen's UTF-8 text as a JSON document, or false.
bool documentOf(const QString &text, QJsonDocument *document)
{
    const QByteArray utf8 = text.toUtf8();
    // Here `document` is not written at all, so a caller that ignores the result still holds what
    // it passed in.
    if (repeatsAKey(utf8))
        return false;
    QJsonParseError error {};
    *document = QJsonDocument::fromJson(utf8, &error);
    return error.error == QJsonParseError::NoError;
}

// The screen's text as a JSON object with members, or false.
bool objectOf(const QString &text, QJsonObject *object)
{
    QJsonDocument document;
    // A text whose outermost value is an array is valid JSON but no record, so it fails here and
    // `object` stays as it was.
    if (!documentOf(text, &document) || !document.isObject())
        return false;
    *object = document.object();
    // "{}" parses well but counts as a failure. readNested relies on this: a part that is no
    // object becomes an empty one, and the part's parser then leaves the record alone.
    return !object->isEmpty();
}

// Reads the keys of one record in order; each read fails, leaving the field
// alone, when its key is missing.
class FieldReader
{
public:
    explicit FieldReader(const QJsonObject &object)
        : m_object(object)
    { }

    // The type of the record's field picks the overload, and with it the conversion rule. Changing
    // a field from int to bool in the record therefore changes which JSON values it accepts.
    bool read(const char *key, int *field) const
    {
        return take(key, [&](const QJsonValue &v) { *field = RecordJson::toInt(v); });
    }
    bool read(const char *key, bool *field) const
    {
        // QJsonValue::toBool converts nothing: just a JSON true gives true, while 1 and "true"
        // read as false.
        return take(key, [&](const QJsonValue &v) { *field = v.toBool(); });
    }
    bool read(const char *key, QString *field) const
    {
        return take(key, [&](const QJsonValue &v) { *field = v.toString(); });
    }
    bool readImageNumber(const char *key, int *field) const
    {
        return take(key, [&](const QJsonValue &v) { *field = RecordJson::toImageNumber(v); });
    }
    // A nested record: its value as an object (anything else counts as an
    // empty one), written back to text.
    bool readNested(const char *key, QString *text) const
    {
        // The text made here goes to parseWifi or parseIpv4, which take text like the other
        // parsers. Repeated keys inside the part were already refused when the outer text was
        // scanned.
        return take(key, [&](const QJsonValue &v) { *text = RecordJson::text(v.toObject()); });
    }

private:
    // The one place that tells a missing key from a present one. `store` runs just for a present
    // key, so {"ssid":null} sets the field to "" and succeeds, while a text without ssid leaves
    // the field alone and fails.
    template <typename Store> bool take(const char *key, Store store) const
    {
        const auto it = m_object.constFind(QLatin1String(key));
        if (it == m_object.constEnd())
            return false;
        store(it.value());
        return true;
    }

    // Held by reference: the object must outlive the reader. parseObject keeps it in a local
    // variable for the whole of the reading.
    const QJsonObject &m_object;
};

// Shared by ipv4ToJson and netToJson, so a key added here appears in both. QJsonObject sorts its
// keys, so the order of this list does not show in the text.
QJsonObject ipv4Object(const UIStruct_ipv4 &s)
{
    return QJsonObject { { QStringLiteral("mode"), s.mode },
        { QStringLiteral("dnsMode"), s.dnsMode }, { QStringLiteral("address"), s.address },
        { QStringLiteral("subnetMask"), s.subnetMask },
        { QStringLiteral("gatewayAddress"), s.gatewayAddress }, { QStringLiteral("dns"), s.dns } };
}

// Shared by wifiToJson and netToJson. It writes more than parseWifi reads back: enable, isEnabled
// and the two aplist lists go to the screens and are not taken from them.
QJsonObject wifiObject(const UIStruct_wifi &s)
{
    QJsonArray names;
    for (const QString &name : s.aplist)
        names.append(name);
    // A second array beside the names, in its own list's order, so that entry i here belongs to
    // entry i of aplist as far as the record keeps them in step.
    QJsonArray encryptions;
    for (int code : s.aplist_encryption)
        encryptions.append(code);
    return QJsonObject { { QStringLiteral("enable"), s.enable }, { QStringLiteral("ssid"), s.ssid },
        { QStringLiteral("password"), s.password }, { QStringLiteral("encryption"), s.encryption },
        { QStringLiteral("wepkeyid"), s.wepkeyid }, { QStringLiteral("isEnabled"), s.isEnabled },
        { QStringLiteral("aplist"), names }, { QStringLiteral("aplist_encryption"), encryptions } };
}

// A character field of the scan layer: up to its first zero byte, never
// past its end.
QString fieldText(const char *field, size_t size)
{
    // strnlen stops at `size` when there is no zero byte, so a field filled to its last byte is
    // still read correctly: four bytes "abcd" in a field of four give "abcd".
    return QString::fromUtf8(field, int(strnlen(field, size)));
}

// Declared ahead because masked and maskedObject call each other, one step for each level of
// nesting.
QJsonValue masked(const QJsonValue &value, bool *changed);

// Takes the object by value and changes its own copy. `changed` is set and not cleared on the way,
// so one password at any depth is enough to report a change to the caller.
QJsonObject maskedObject(QJsonObject object, bool *changed)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        // The key must match exactly, in lower case. Its value is replaced whatever its type, so
        // an object or array under this key disappears whole instead of being searched.
        if (it.key() == QLatin1String("password")) {
            it.value() = QStringLiteral("********");
            *changed = true;
        } else {
            it.value() = masked(it.value(), changed);
        }
    }
    return object;
}

QJsonValue masked(const QJsonValue &value, bool *changed)
{
    if (value.isObject())
        return maskedObject(value.toObject(), changed);
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (auto it = array.begin(); it != array.end(); ++it)
            *it = masked(*it, changed);
        return array;
    }
    // Plain values have no keys below them and come back as they are.
    return value;
}

} // namespace

int RecordJson::toInt(const QJsonValue &value)
{
    // No conversion from other types: "5" and true both read as 0 here. toImageNumber is the
    // lenient counterpart.
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // Not finite, not whole or beyond the int range: not an int.
    if (!std::isfinite(number) || std::trunc(number) != number || number < double(INT_MIN)
        || number > double(INT_MAX))
        return 0;
    // The checks above make this cast exact; converting a double beyond the int range would be
    // undefined. So 3.0 gives 3, while 3.5 and 3000000000 have already given 0.
    return int(number);
}

// Each accepted type is first brought to a double, then one common end limits and truncates it:
// true gives 1, -3.7 gives -3, " 12.9 " gives 12 and 1e12 gives INT_MAX.
int RecordJson::toImageNumber(const QJsonValue &value)
{
    double number = 0;
    switch (value.type()) {
    case QJsonValue::Bool:
        number = value.toBool() ? 1 : 0;
        break;
    case QJsonValue::Double:
        number = value.toDouble();
        break;
    case QJsonValue::String: {
        bool ok = false;
        // The C locale fixes the decimal point as '.', whatever language the user has set. Spaces
        // around the number are trimmed off first.
        number = QLocale::c().toDouble(value.toString().trimmed(), &ok);
        if (!ok)
            number = 0;
        break;
    }
    // Null, arrays and objects hold no number; they are logged and read as 0, which the caller
    // cannot tell from a real 0.
    default:
        qDebug() << "[VXQmlInterface][toDouble]: info - " << value;
        return 0;
    }
    // Must come before the limits below: infinity would otherwise pass as a number above the range
    // and give INT_MAX instead of 0.
    if (!std::isfinite(number))
        return 0;
    // Limits are applied before the cast, which is defined just for values that fit an int.
    if (number <= double(INT_MIN))
        return INT_MIN;
    if (number >= double(INT_MAX))
        return INT_MAX;
    return int(number);
}

QString RecordJson::text(const QJsonObject &object)
{
    // toJson gives UTF-8 bytes, hence fromUtf8. The parsers accept this text again, which
    // readNested depends on.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

QString RecordJson::text(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
}

QString RecordJson::maskedForLog(const QString &text)
{
    if (text.isEmpty())
        return text;
    QJsonDocument document;
    // Without a parse there is no telling where a password stands in the text, so its size alone
    // is shown. A text with a repeated key ends here too, since documentOf refuses it. The size
    // counts UTF-8 bytes, not characters.
    if (!documentOf(text, &document))
        return QStringLiteral("(not JSON, %1 bytes)").arg(text.toUtf8().size());
    bool changed = false;
    // A parsed document is either an object or an array, so these two cases cover it.
    const QJsonValue shown
        = masked(document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array()),
            &changed);
    // With no password found, the caller gets its own text back with its spacing. Otherwise the
    // text is written anew in compact form: {"wifi":{"password":"x1"}} becomes
    // {"wifi":{"password":"********"}}.
    if (!changed)
        return text;
    const QJsonDocument out
        = shown.isObject() ? QJsonDocument(shown.toObject()) : QJsonDocument(shown.toArray());
    return QString::fromUtf8(out.toJson(QJsonDocument::Compact));
}

// ---- parsers

namespace {

// The frame of every parser: the text must be an object with members, then
// `read` takes the record's keys in order and says whether all were there.
template <typename Read> int parseObject(const QString &text, Read read)
{
    QJsonObject object;
    if (!objectOf(text, &object))
        return -1;
    // The reader refers to the local `object`, so `read` must finish with it inside this call and
    // not keep it.
    return read(FieldReader(object)) ? 0 : -1;
}

} // namespace

int RecordJson::parseScanSettings(const QString &text, UIStruct_scanSettings *s)
{
    return parseObject(text, [s](const FieldReader &r) {
        // The && chain fixes the reading order and stops at the first missing key. The range
        // checks come last, when the fields are already stored: a dpi of 5 gives -1, yet s->dpi is
        // 5 by then. The record is to be used just after a 0.
        return r.read("originalSize", &s->originalSize) && r.read("color", &s->color)
            && r.read("quality", &s->quality) && r.read("dpi", &s->dpi)
            && r.read("document_type", &s->document_type) && r.read("brightness", &s->brightness)
            && r.read("contrast", &s->contrast)
            && r.read("scanpath", &s->scanpath)
            // The scan path indexes its page-size and resolution tables with these.
            && s->originalSize >= 0 && s->originalSize <= 4 && s->color >= 0 && s->color <= 2
            && s->dpi >= 0 && s->dpi <= 4;
    });
}

// No ranges are checked here, unlike in parseScanSettings: -1 means a text that is no usable
// object or a missing key, and numbers are stored as toInt gives them.
int RecordJson::parseCopySettings(const QString &text, UIStruct_copySettings *s)
{
    return parseObject(text, [s](const FieldReader &r) {
        return r.read("copies", &s->copies) && r.read("quality", &s->quality)
            && r.read("originalSize", &s->originalSize) && r.read("paperSize", &s->paperSize)
            && r.read("paperType", &s->paperType) && r.read("percent", &s->percent)
            && r.read("duplex", &s->duplex) && r.read("pagies", &s->pagies)
            && r.read("darkness", &s->darkness);
    });
}

int RecordJson::parseWifi(const QString &text, UIStruct_wifi *s)
{
    return parseObject(text, [s](const FieldReader &r) {
        // Not taken from the text, even if it has an "enable" key. It is set before the first
        // read, so it stays true when a key turns out to be missing, but not when the text itself
        // is refused.
        s->enable = true;
        return r.read("ssid", &s->ssid) && r.read("password", &s->password)
            && r.read("encryption", &s->encryption) && r.read("wepkeyid", &s->wepkeyid);
    });
}

int RecordJson::parseSoftap(const QString &text, UIStruct_softap *s)
{
    return parseObject(text, [s](const FieldReader &r) {
        return r.read("enable", &s->enable) && r.read("ssid", &s->ssid)
            && r.read("password", &s->password);
    });
}

// Addresses are stored as the text gives them, without a look at their form. parseNet calls this
// twice, for wifi_ipv4 and for ipv4.
int RecordJson::parseIpv4(const QString &text, UIStruct_ipv4 *s)
{
    return parseObject(text, [s](const FieldReader &r) {
        return r.read("mode", &s->mode) && r.read("dnsMode", &s->dnsMode)
            && r.read("address", &s->address) && r.read("subnetMask", &s->subnetMask)
            && r.read("gatewayAddress", &s->gatewayAddress) && r.read("dns", &s->dns);
    });
}

// The sleeptime that commonSettingsToJson writes is not read here; it comes in through
// parseSavetime.
int RecordJson::parseCommonSettings(const QString &text, UIStruct_commonSettings *s)
{
    return parseObject(text, [s](const FieldReader &r) {
        return r.read("name", &s->name) && r.read("place", &s->place)
            && r.read("firmware_version", &s->firmware_version)
            && r.read("model_name", &s->model_name) && r.read("serial_no", &s->serial_no);
    });
}

int RecordJson::parseSavetime(const QString &text, UIStruct_savetime *s)
{
    return parseObject(
        text, [s](const FieldReader &r) { return r.read("sleeptime", &s->sleeptime); });
}

int RecordJson::parsePassword(const QString &text, UIStruct_password *s)
{
    return parseObject(
        text, [s](const FieldReader &r) { return r.read("password", &s->password); });
}

int RecordJson::parseChangeIp(const QString &text, UIStruct_changeip *s)
{
    // The address change's debug lines (here and in changeIpToJson) are the bridge's own log.
    qDebug() << "obj" << text;
    // Serves the debug line alone and stays null when documentOf refuses a repeated key.
    // parseObject reads the text again, and that second reading decides the result.
    QJsonDocument document;
    documentOf(text, &document);
    qDebug() << "obj" << document;
    return parseObject(text, [s](const FieldReader &r) { return r.read("ip", &s->ip); });
}

int RecordJson::parseAdvancedSettings(const QString &text, UIStruct_advanced_settings *s)
{
    return parseObject(text, [s](const FieldReader &r) {
        return r.read("low_humidity_mode", &s->low_humidity_mode)
            && r.read("leading_edge", &s->leading_edge) && r.read("side_to_side", &s->side_to_side)
            && r.read("image_density", &s->image_density)
            && r.read("toner_stir_support", &s->toner_stir_support);
    });
}

// The value must be a JSON number: {"enable":1} stores 1, while {"enable":true} also returns 0 but
// stores 0. When the key is missing, `enable` keeps its old value.
int RecordJson::parseEnable(const QString &text, int *enable)
{
    return parseObject(text, [enable](const FieldReader &r) { return r.read("enable", enable); });
}

int RecordJson::parseNet(const QString &text, UIStruct_net *s)
{
    // The parts are read as far as they go: a part that lacks a key stays
    // partly filled, and the command goes ahead with it.
    return parseObject(text, [s](const FieldReader &r) {
        QString part;
        // The part's key must be there, or the whole command fails; what the part contains does
        // not decide the result.
        if (!r.read("mode", &s->mode) || !r.readNested("wifi", &part))
            return false;
        // The result is dropped on purpose, as said above. With "wifi":5 the part is an empty
        // object, parseWifi returns -1 without touching s->wifi, its enable included, and reading
        // goes on with wifi_ipv4.
        parseWifi(part, &s->wifi);
        if (!r.readNested("wifi_ipv4", &part))
            return false;
        parseIpv4(part, &s->wifi_ipv4);
        if (!r.readNested("ipv4", &part))
            return false;
        parseIpv4(part, &s->ipv4);
        return true;
    });
}

int RecordJson::parsePdf(const QString &text, UIStruct_pdf *s)
{
    return parseObject(text, [s](const FieldReader &r) {
        QString files;
        if (!(r.read("filename", &s->filename) && r.read("filelist", &files)))
            return false;
        // The list arrives as one string with commas: "a.jpg,b.jpg" gives two entries. A comma
        // inside a name would split it, and an empty string gives one empty entry, not an empty
        // list.
        s->filelist = files.split(QLatin1Char(','));
        return true;
    });
}

int RecordJson::parseImage(const QString &text, UIStruct_image *s)
{
    return parseObject(text, [s](const FieldReader &r) {
        // The three numbers go through readImageNumber because they may arrive as text or with a
        // fraction: brightness "60" gives 60 and contrast 49.9 gives 49, where read would have
        // given 0 for both.
        return r.read("target_filename", &s->target_filename)
            && r.read("save_filename", &s->save_filename) && r.read("filename", &s->filename)
            && r.read("old_target_filename", &s->old_target_filename)
            && r.readImageNumber("brightness", &s->brightness)
            && r.readImageNumber("contrast", &s->contrast) && r.readImageNumber("angle", &s->angle);
    });
}

// ---- writers

QJsonObject RecordJson::deviceObject(const UIStruct_device &d)
{
    // The record's online flag is not among the keys; deviceList uses it for its choice of
    // firstDevice instead.
    return QJsonObject { { QStringLiteral("name"), d.name }, { QStringLiteral("url"), d.url },
        { QStringLiteral("model"), d.model }, { QStringLiteral("mfp"), d.mfp },
        { QStringLiteral("is_default"), d.is_default },
        { QStringLiteral("support_wifi"), d.support_wifi },
        { QStringLiteral("support_net"), d.support_net },
        { QStringLiteral("support_duplex"), d.support_duplex },
        { QStringLiteral("support_safe"), d.support_safe },
        { QStringLiteral("is_dark"), d.is_dark } };
}

RecordJson::DeviceList RecordJson::deviceList(const QList<UIStruct_device> &devices)
{
    DeviceList list;
    // Each online printer overwrites this, so the last one in the list wins; -1 means that none is
    // online.
    int lastOnline = -1;
    // Starts at 0 so that a list with neither an online nor a default printer gives its first
    // entry.
    int lastDefault = 0;
    // Decides between the two candidates. With an offline default at 0 and online printers at 1
    // and 2 it stays false and firstDevice is 2; were the default at 0 online, firstDevice would
    // be 0. An empty list keeps -1.
    bool onlineDefault = false;
    for (int i = 0; i < devices.size(); ++i) {
        const UIStruct_device &device = devices.at(i);
        list.devices.append(deviceObject(device));
        list.names.append(device.name);
        if (device.online)
            lastOnline = i;
        if (device.is_default) {
            lastDefault = i;
            onlineDefault = onlineDefault || device.online;
        }
    }
    // An answering printer comes first, the default one among them if any.
    if (!devices.isEmpty())
        list.firstDevice = lastOnline >= 0 && !onlineDefault ? lastOnline : lastDefault;
    return list;
}

QJsonObject RecordJson::statusObject(
    const UIStruct_status &s, const QString &simpleStatusText, const QString &errorUrl)
{
    // simple_status goes out as the record's value next to simple_status_str, the wording passed
    // in by the caller; this code does not check that the two agree.
    return QJsonObject { { QStringLiteral("status"), s.status },
        { QStringLiteral("simple_status"), s.simple_status }, { QStringLiteral("toner"), s.toner },
        { QStringLiteral("enableScan"), s.enableScan },
        { QStringLiteral("enableCopy"), s.enableCopy },
        { QStringLiteral("enableSetting"), s.enableSetting },
        { QStringLiteral("nextpage"), s.nextpage },
        { QStringLiteral("simple_status_str"), simpleStatusText },
        { QStringLiteral("error_str"), s.error_str },
        { QStringLiteral("error_detail"), s.error_detail },
        { QStringLiteral("error_url"), errorUrl } };
}

QString RecordJson::commonSettingsToJson(const UIStruct_commonSettings &s)
{
    return text(QJsonObject { { QStringLiteral("sleeptime"), s.sleeptime },
        { QStringLiteral("name"), s.name }, { QStringLiteral("place"), s.place },
        { QStringLiteral("firmware_version"), s.firmware_version },
        { QStringLiteral("model_name"), s.model_name },
        { QStringLiteral("serial_no"), s.serial_no } });
}

// The password is written in full here, as in the wifi, net and password writers; maskedForLog
// makes the form meant for a log.
QString RecordJson::softapToJson(const UIStruct_softap &s)
{
    return text(QJsonObject { { QStringLiteral("enable"), s.enable },
        { QStringLiteral("ssid"), s.ssid }, { QStringLiteral("password"), s.password } });
}

QString RecordJson::wifiToJson(const UIStruct_wifi &s)
{
    return text(wifiObject(s));
}

QString RecordJson::ipv4ToJson(const UIStruct_ipv4 &s)
{
    return text(ipv4Object(s));
}

// The parts are nested objects, not strings, just as parseNet expects them. parseNet accepts this
// text, but wifi.enable comes back as true whatever was written.
QString RecordJson::netToJson(const UIStruct_net &s)
{
    return text(QJsonObject { { QStringLiteral("mode"), s.mode },
        { QStringLiteral("ipv4"), ipv4Object(s.ipv4) },
        { QStringLiteral("wifi_ipv4"), ipv4Object(s.wifi_ipv4) },
        { QStringLiteral("wifi"), wifiObject(s.wifi) } });
}

QString RecordJson::savetimeToJson(const UIStruct_savetime &s)
{
    return text(QJsonObject { { QStringLiteral("sleeptime"), s.sleeptime } });
}

QString RecordJson::passwordToJson(const UIStruct_password &s)
{
    return text(QJsonObject { { QStringLiteral("password"), s.password } });
}

QString RecordJson::changeIpToJson(const UIStruct_changeip &s)
{
    qDebug() << "setting.ischangeIPSuccess: " << s.ischangeIPSuccess;
    return text(QJsonObject { { QStringLiteral("ischangeIPSuccess"), s.ischangeIPSuccess } });
}

// Uses the same key as changeIpToJson, so a screen can read both answers in the same way.
QString RecordJson::autoChangeIpToJson(const UIStruct_autochangeip_settings &s)
{
    return text(QJsonObject { { QStringLiteral("ischangeIPSuccess"), s.ischangeIPSuccess } });
}

QString RecordJson::advancedSettingsToJson(const UIStruct_advanced_settings &s)
{
    return text(QJsonObject { { QStringLiteral("low_humidity_mode"), s.low_humidity_mode },
        { QStringLiteral("leading_edge"), s.leading_edge },
        { QStringLiteral("side_to_side"), s.side_to_side },
        { QStringLiteral("image_density"), s.image_density },
        { QStringLiteral("toner_stir_support"), s.toner_stir_support } });
}

// Writes a JSON number, the one type that parseEnable turns into a value.
QString RecordJson::enableToJson(int enable)
{
    return text(QJsonObject { { QStringLiteral("enable"), enable } });
}

QString RecordJson::tonerPageNumberToJson(int pageNumber)
{
    return text(QJsonObject { { QStringLiteral("toner_page_number"), pageNumber } });
}

QString RecordJson::scanProgressToJson(const UIStruct_ScanPara &p)
{
    // sizeof gives fieldText its bound, which holds just while these fields are char arrays in the
    // record; for a pointer it would be the size of the pointer.
    return text(QJsonObject { { QStringLiteral("progress"), p.progress },
        { QStringLiteral("page"), p.page }, { QStringLiteral("width"), p.width },
        { QStringLiteral("height"), p.height }, { QStringLiteral("is_duplex"), p.is_duplex },
        { QStringLiteral("filename"), fieldText(p.filename, sizeof p.filename) },
        { QStringLiteral("filename2"), fieldText(p.filename2, sizeof p.filename2) },
        { QStringLiteral("copy_error"), fieldText(p.copy_error, sizeof p.copy_error) } });
}
