// The JSON mapping between the screens and the command records: every
// parser's and writer's edge cases as one table each.
#include "RecordJson.h"

#include <QJsonDocument>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>

namespace {

// Reads text produced while a test runs. Text that is not a JSON object becomes an empty object
// without complaint, so a writer that produced nonsense fails at the comparison that follows,
// since the expected records there have members.
QJsonObject objectOf(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// Overload that string literals and the const char columns of the tables pick. Unlike the QString
// overload it checks its input: a typo in an expectation would otherwise turn into an empty object
// and could match a result that is empty for another reason.
QJsonObject objectOf(const char *json)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json));
    EXPECT_TRUE(document.isObject()) << "bad expectation: " << json;
    return document.object();
}

// Every field of the records that have no writer of their own, or one that
// leaves fields out.
QJsonObject fields(const UIStruct_scanSettings &s)
{
    // The keys are the names used in the JSON text, so that a result can be compared with an
    // expectation written in the same form. A field left out here would make the rows that expect
    // it fail.
    return { { "originalSize", s.originalSize }, { "color", s.color }, { "quality", s.quality },
        { "dpi", s.dpi }, { "document_type", s.document_type }, { "brightness", s.brightness },
        { "contrast", s.contrast }, { "scanpath", s.scanpath } };
}
QJsonObject fields(const UIStruct_copySettings &s)
{
    return { { "copies", s.copies }, { "quality", s.quality }, { "originalSize", s.originalSize },
        { "paperSize", s.paperSize }, { "paperType", s.paperType }, { "percent", s.percent },
        { "duplex", s.duplex }, { "pagies", s.pagies }, { "darkness", s.darkness } };
}
QJsonObject fields(const UIStruct_pdf &s)
{
    // The list is shown as an array, not joined again, so that an empty entry stays visible: a
    // list holding one empty string gives [""], which differs from the [] of an empty list.
    return { { "filename", s.filename }, { "filelist", QJsonArray::fromStringList(s.filelist) },
        { "aux_value", s.aux_value } };
}
QJsonObject fields(const UIStruct_image &s)
{
    return { { "target_filename", s.target_filename }, { "save_filename", s.save_filename },
        { "filename", s.filename }, { "old_target_filename", s.old_target_filename },
        { "brightness", s.brightness }, { "contrast", s.contrast }, { "angle", s.angle } };
}
QJsonObject fields(const UIStruct_changeip &s)
{
    // RecordJson::changeIpToJson leaves ip out, as its row in the writers' table shows, so a
    // parser test that used it could not see whether the address was read.
    return { { "ip", s.ip }, { "ischangeIPSuccess", s.ischangeIPSuccess } };
}
// Outcome of one parser run. The record is kept for failed runs too, because the tests also pin
// down what a parser leaves behind when it gives up.
struct Parsed
{
    // The parser's return code; the tables expect 0 for accepted text and -1 for refused text.
    int result;
    QJsonObject record;
};
using Parse = std::function<Parsed(const QString &)>;

// A parser with what shows every field of its record afterwards: the record's
// own writer where it has one, else fields().
template <typename Record, typename Show>
Parse with(int (*parser)(const QString &, Record *), Show show)
{
    // The parser pointer and the show function are captured by value, because the returned Parse
    // outlives this call: the ones below are kept for the whole run of the program.
    return [parser, show](const QString &text) {
        // The braces give fields without a default of their own a zero value. The expectations
        // depend on that: a field the parser did not reach must read as 0, false or empty, not as
        // leftover memory.
        Record record {};
        const int rc = parser(text, &record);
        // The record goes out as text and comes back as an object, so the result has been through
        // real JSON, just like the expectation it is compared with.
        return Parsed { rc, objectOf(show(record)) };
    };
}

// Chosen when no writer is passed. The fields() overloads live in the unnamed namespace and are
// looked up from here, so one for a new record type has to be declared above this template.
template <typename Record> Parse with(int (*parser)(const QString &, Record *))
{
    return with(parser, [](const Record &r) { return RecordJson::text(fields(r)); });
}

// Record is deduced from the parser's second parameter. Because the result is shown through the
// matching writer, a mistake in savetimeToJson can also make a row for parseSavetime fail; look at
// the writers' test first when both break. The same holds for the other pairs up to enable.
const Parse savetime = with(RecordJson::parseSavetime, RecordJson::savetimeToJson);
const Parse softap = with(RecordJson::parseSoftap, RecordJson::softapToJson);
const Parse wifi = with(RecordJson::parseWifi, RecordJson::wifiToJson);
const Parse ipv4 = with(RecordJson::parseIpv4, RecordJson::ipv4ToJson);
const Parse net = with(RecordJson::parseNet, RecordJson::netToJson);
const Parse common = with(RecordJson::parseCommonSettings, RecordJson::commonSettingsToJson);
const Parse password = with(RecordJson::parsePassword, RecordJson::passwordToJson);
const Parse advanced = with(RecordJson::parseAdvancedSettings, RecordJson::advancedSettingsToJson);
const Parse enable = with(RecordJson::parseEnable, RecordJson::enableToJson);
// From here on the parsers have no writer that shows the whole record, so the overload above picks
// the matching fields() by record type.
const Parse pdf = with(RecordJson::parsePdf);
const Parse image = with(RecordJson::parseImage);
const Parse scan = with(RecordJson::parseScanSettings);
const Parse copy = with(RecordJson::parseCopySettings);
const Parse changeIp = with(RecordJson::parseChangeIp);

// Messages caught by collect(). It sits at namespace scope because Qt takes a plain function
// pointer as message handler, which leaves no room for captured state. A test that reads it has to
// clear it first.
QStringList logged;

// Takes the place of Qt's own handler while installed, so messages of whatever severity end up in
// the list and are not printed.
void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    logged << message;
}

} // namespace

// Pins down three outcomes. A missing key gives -1 and keeps the fields read before it: copy
// without percent still has paperType, but duplex stays 0 although the text holds 1. A key
// repeated within one object, even a nested one, gives -1 with sleeptime still 0. A present key of
// the wrong type gives 0 and a default value, as with sleeptime "5", which becomes 0.
TEST(RecordJsonParsers, EdgeCases)
{
    // Numbers follow two regimes. Savetime takes whole numbers within the int range: 2.0 gives 2,
    // while 5.5 and 2147483648 give 0. The image numbers are converted loosely: " 60 " gives 60,
    // true gives 1, -3.9 is cut to -3, 1e300 is held at 2147483647, and text that is no usable
    // number, such as "1e999", gives 0.
    struct Case
    {
        // Names the row in the failure output, so it should tell the row apart from its
        // neighbours.
        const char *situation;
        // A reference to one of the Parse objects above, which live as long as the program. A
        // temporary written into a row would be a different matter, so add new parsers up there.
        const Parse &parse;
        // UTF-8 input, exactly as the parser gets it. Rows with non-ASCII text use ordinary
        // literals, because an escape such as \xc3 is not interpreted inside a raw string.
        const char *text;
        // For scan settings this is also the range check: originalSize and dpi pass at 4 and fail
        // at 5 and -1, color passes at 2 and fails at 3 and -1. The refused value is stored in the
        // record all the same, so a caller has to look at the result before using it.
        int result;
        // A few of these look odd but are intended. Wi-Fi text leaves isEnabled false even when it
        // says true, and sets enable without being told to. Inside the network settings an empty
        // wifi object leaves enable false. A part of the wrong type, such as "wifi":"lab", counts
        // as present with default values, whereas a missing ipv4 part gives -1.
        const char *record; // every field afterwards
    } cases[] = {
        { "empty object", savetime, "{}", -1, R"({"sleeptime":0})" },
        { "empty text", savetime, "", -1, R"({"sleeptime":0})" },
        { "not JSON", savetime, "sleeptime=5", -1, R"({"sleeptime":0})" },
        { "an array", savetime, R"([{"sleeptime":5}])", -1, R"({"sleeptime":0})" },
        { "number as text", savetime, R"({"sleeptime":"5"})", 0, R"({"sleeptime":0})" },
        { "fraction", savetime, R"({"sleeptime":5.5})", 0, R"({"sleeptime":0})" },
        { "whole number written as a fraction", savetime, R"({"sleeptime":2.0})", 0,
            R"({"sleeptime":2})" },
        { "boolean for a number", savetime, R"({"sleeptime":true})", 0, R"({"sleeptime":0})" },
        { "null for a number", savetime, R"({"sleeptime":null})", 0, R"({"sleeptime":0})" },
        { "an unknown member besides", savetime, R"({"sleeptime":5,"colour":"red"})", 0,
            R"({"sleeptime":5})" },
        { "beyond the int range", savetime, R"({"sleeptime":2147483648})", 0,
            R"({"sleeptime":0})" },
        { "far beyond the int range", savetime, R"({"sleeptime":-1e300})", 0,
            R"({"sleeptime":0})" },
        { "smallest int", savetime, R"({"sleeptime":-2147483648})", 0,
            R"({"sleeptime":-2147483648})" },
        { "a key twice", savetime, R"({"sleeptime":5,"sleeptime":6})", -1, R"({"sleeptime":0})" },
        { "a key twice, once escaped", savetime, R"({"sleeptime":5,"sleep\u0074ime":6})", -1,
            R"({"sleeptime":0})" },
        { "a key twice in a nested object", savetime,
            R"({"sleeptime":5,"wifi":{"ssid":{},"ssid":[]}})", -1, R"({"sleeptime":0})" },
        { "the same key in two objects", savetime,
            R"({"sleeptime":5,"a":{"sleeptime":1},"b":[{"sleeptime":2}]})", 0,
            R"({"sleeptime":5})" },
        { "number for a boolean", softap, R"({"enable":1,"ssid":"lab","password":"pw"})", 0,
            R"({"enable":false,"ssid":"lab","password":"pw"})" },
        { "Wi-Fi with only a name: fails, yet enabled", wifi, R"({"ssid":"lab"})", -1,
            R"({"enable":true,"ssid":"lab","password":"","encryption":0,"wepkeyid":0,
               "isEnabled":false,"aplist":[],"aplist_encryption":[]})" },
        { "Wi-Fi in full, UTF-8 name", wifi,
            "{\"ssid\":\"B\xc3\xbcro\",\"password\":\"pw\",\"encryption\":3,\"wepkeyid\":1,"
            "\"isEnabled\":true}",
            0,
            "{\"enable\":true,\"ssid\":\"B\xc3\xbcro\",\"password\":\"pw\",\"encryption\":3,"
            "\"wepkeyid\":1,\"isEnabled\":false,\"aplist\":[],\"aplist_encryption\":[]}" },
        { "network with empty parts", net,
            R"({"mode":1,"wifi":{},"wifi_ipv4":{},"ipv4":{"mode":0}})", 0,
            R"({"mode":1,
                "wifi":{"enable":false,"ssid":"","password":"","encryption":0,"wepkeyid":0,
                        "isEnabled":false,"aplist":[],"aplist_encryption":[]},
                "wifi_ipv4":{"mode":0,"dnsMode":false,"address":"","subnetMask":"",
                             "gatewayAddress":"","dns":""},
                "ipv4":{"mode":0,"dnsMode":false,"address":"","subnetMask":"",
                        "gatewayAddress":"","dns":""}})" },
        { "network part that is no object", net,
            R"({"mode":4,"wifi":"lab","wifi_ipv4":[],"ipv4":{"mode":2,"dnsMode":true,
                "address":"127.0.0.5","subnetMask":"255.0.0.0","gatewayAddress":"127.0.0.1",
                "dns":"127.0.0.53"}})",
            0,
            R"({"mode":4,
                "wifi":{"enable":false,"ssid":"","password":"","encryption":0,"wepkeyid":0,
                        "isEnabled":false,"aplist":[],"aplist_encryption":[]},
                "wifi_ipv4":{"mode":0,"dnsMode":false,"address":"","subnetMask":"",
                             "gatewayAddress":"","dns":""},
                "ipv4":{"mode":2,"dnsMode":true,"address":"127.0.0.5","subnetMask":"255.0.0.0",
                        "gatewayAddress":"127.0.0.1","dns":"127.0.0.53"}})" },
        { "network without its wired part", net, R"({"mode":1,"wifi":{},"wifi_ipv4":{}})", -1,
            R"({"mode":1,
                "wifi":{"enable":false,"ssid":"","password":"","encryption":0,"wepkeyid":0,
                        "isEnabled":false,"aplist":[],"aplist_encryption":[]},
                "wifi_ipv4":{"mode":0,"dnsMode":false,"address":"","subnetMask":"",
                             "gatewayAddress":"","dns":""},
                "ipv4":{"mode":0,"dnsMode":false,"address":"","subnetMask":"",
                        "gatewayAddress":"","dns":""}})" },
        { "file list with an empty middle", pdf,
            R"({"filename":"/s/out.pdf","filelist":"/s/a.jpg,,/s/b.jpg"})", 0,
            R"({"filename":"/s/out.pdf","filelist":["/s/a.jpg","","/s/b.jpg"],"aux_value":0})" },
        { "empty file list", pdf, R"({"filename":"/s/out.pdf","filelist":""})", 0,
            R"({"filename":"/s/out.pdf","filelist":[""],"aux_value":0})" },
        { "image numbers as text, boolean and null", image,
            R"({"target_filename":"/s/t.jpg","save_filename":"/u/t.jpg","filename":"/s/p.jpg",
                "old_target_filename":"","brightness":" 60 ","contrast":true,"angle":null})",
            0,
            R"({"target_filename":"/s/t.jpg","save_filename":"/u/t.jpg","filename":"/s/p.jpg",
                "old_target_filename":"","brightness":60,"contrast":1,"angle":0})" },
        { "image numbers truncated and held to the int range", image,
            R"({"target_filename":"","save_filename":"","filename":"","old_target_filename":"",
                "brightness":-3.9,"contrast":1e300,"angle":"-1e300"})",
            0,
            R"({"target_filename":"","save_filename":"","filename":"","old_target_filename":"",
                "brightness":-3,"contrast":2147483647,"angle":-2147483648})" },
        { "image number text that is no number", image,
            R"({"target_filename":"","save_filename":"","filename":"","old_target_filename":"",
                "brightness":"bright","contrast":"1e999","angle":"90"})",
            0,
            R"({"target_filename":"","save_filename":"","filename":"","old_target_filename":"",
                "brightness":0,"contrast":0,"angle":90})" },
        { "image without an angle", image,
            R"({"target_filename":"t","save_filename":"s","filename":"f",
                "old_target_filename":"o","brightness":1,"contrast":2})",
            -1,
            R"({"target_filename":"t","save_filename":"s","filename":"f",
                "old_target_filename":"o","brightness":1,"contrast":2,"angle":0})" },
        { "scan settings in range", scan,
            R"({"originalSize":4,"color":2,"quality":1,"dpi":4,"document_type":0,
                "brightness":50,"contrast":50,"scanpath":"/home/u/Pictures"})",
            0,
            R"({"originalSize":4,"color":2,"quality":1,"dpi":4,"document_type":0,
                "brightness":50,"contrast":50,"scanpath":"/home/u/Pictures"})" },
        { "scan size beyond its table", scan,
            R"({"originalSize":5,"color":0,"quality":0,"dpi":2,"document_type":0,
                "brightness":50,"contrast":50,"scanpath":""})",
            -1,
            R"({"originalSize":5,"color":0,"quality":0,"dpi":2,"document_type":0,
                "brightness":50,"contrast":50,"scanpath":""})" },
        { "scan colour beyond its table", scan,
            R"({"originalSize":0,"color":3,"quality":0,"dpi":2,"document_type":0,
                "brightness":50,"contrast":50,"scanpath":""})",
            -1,
            R"({"originalSize":0,"color":3,"quality":0,"dpi":2,"document_type":0,
                "brightness":50,"contrast":50,"scanpath":""})" },
        { "scan resolution below its table", scan,
            R"({"originalSize":0,"color":0,"quality":0,"dpi":-1,"document_type":0,
                "brightness":50,"contrast":50,"scanpath":""})",
            -1,
            R"({"originalSize":0,"color":0,"quality":0,"dpi":-1,"document_type":0,
                "brightness":50,"contrast":50,"scanpath":""})" },
        { "scan resolution beyond its table", scan,
            R"({"originalSize":0,"color":0,"quality":0,"dpi":5,"document_type":0,
                "brightness":50,"contrast":50,"scanpath":""})",
            -1,
            R"({"originalSize":0,"color":0,"quality":0,"dpi":5,"document_type":0,
                "brightness":50,"contrast":50,"scanpath":""})" },
        { "scan size below its table", scan,
            R"({"originalSize":-1,"color":0,"quality":0,"dpi":2,"document_type":0,
                "brightness":50,"contrast":50,"scanpath":""})",
            -1,
            R"({"originalSize":-1,"color":0,"quality":0,"dpi":2,"document_type":0,
                "brightness":50,"contrast":50,"scanpath":""})" },
        { "scan colour below its table", scan,
            R"({"originalSize":0,"color":-1,"quality":0,"dpi":2,"document_type":0,
                "brightness":50,"contrast":50,"scanpath":""})",
            -1,
            R"({"originalSize":0,"color":-1,"quality":0,"dpi":2,"document_type":0,
                "brightness":50,"contrast":50,"scanpath":""})" },
        { "scan without a folder", scan,
            R"({"originalSize":0,"color":0,"quality":0,"dpi":2,"document_type":0,
                "brightness":50,"contrast":50})",
            -1,
            R"({"originalSize":0,"color":0,"quality":0,"dpi":2,"document_type":0,
                "brightness":50,"contrast":50,"scanpath":""})" },
        { "copy stops at its first missing key", copy,
            R"({"copies":2,"quality":1,"originalSize":0,"paperSize":1,"paperType":0,
                "duplex":1,"pagies":1,"darkness":5})",
            -1,
            R"({"copies":2,"quality":1,"originalSize":0,"paperSize":1,"paperType":0,
                "percent":0,"duplex":0,"pagies":0,"darkness":0})" },
        { "copy in full", copy,
            R"({"copies":2,"quality":1,"originalSize":0,"paperSize":1,"paperType":0,
                "percent":97,"duplex":1,"pagies":1,"darkness":5})",
            0,
            R"({"copies":2,"quality":1,"originalSize":0,"paperSize":1,"paperType":0,
                "percent":97,"duplex":1,"pagies":1,"darkness":5})" },
        { "machine information leaves the sleep time alone", common,
            R"({"sleeptime":9,"name":"lab","place":2,"firmware_version":"1.2",
                "model_name":"m","serial_no":"s"})",
            0,
            R"({"sleeptime":0,"name":"lab","place":2,"firmware_version":"1.2",
                "model_name":"m","serial_no":"s"})" },
        { "password", password, R"({"password":"s3cret"})", 0, R"({"password":"s3cret"})" },
        { "address change", changeIp, R"({"ip":"127.0.0.9"})", 0,
            R"({"ip":"127.0.0.9","ischangeIPSuccess":0})" },
        { "advanced settings", advanced,
            R"({"low_humidity_mode":1,"leading_edge":-2,"side_to_side":3,"image_density":4,
                "toner_stir_support":1})",
            0,
            R"({"low_humidity_mode":1,"leading_edge":-2,"side_to_side":3,"image_density":4,
                "toner_stir_support":1})" },
        { "enable", enable, R"({"enable":1})", 0, R"({"enable":1})" },
        { "enable as a boolean", enable, R"({"enable":true})", 0, R"({"enable":0})" },
    };
    for (const Case &c : cases) {
        // The checks below share the same source lines for the whole table, so without the trace a
        // failure would not say which row it belongs to.
        SCOPED_TRACE(c.situation);
        // Decoded as UTF-8, so the two bytes c3 bc in the Wi-Fi name reach the parser as one
        // character.
        const Parsed got = c.parse(QString::fromUtf8(c.text));
        EXPECT_EQ(got.result, c.result);
        // Comparing objects ignores the order of keys and the white space, so the expectations may
        // be wrapped and ordered for reading. Numbers and booleans stay distinct: 1 does not equal
        // true. The record is printed in compact form on failure.
        EXPECT_EQ(got.record, objectOf(c.record))
            << QJsonDocument(got.record).toJson(QJsonDocument::Compact).toStdString();
    }
}

// A number that is an array, an object or null is read as a default without failing the parse, so
// the log line is the trace that it leaves. The text gives one of each kind to brightness,
// contrast and angle.
TEST(RecordJsonParsers, ImageNumberThatIsNoValueIsLogged)
{
    logged.clear();
    // The handler is shared by the whole process, so the previous one is kept in order to put it
    // back.
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    UIStruct_image record;
    RecordJson::parseImage(QStringLiteral(R"({"target_filename":"","save_filename":"",
        "filename":"","old_target_filename":"","brightness":[1],"contrast":{},"angle":null})"),
        &record);
    // Restored before the check, so that messages from later tests take their usual way again and
    // do not pile up in the list.
    qInstallMessageHandler(previous);
    // One line is expected for each of the three values. Filtering on the prefix keeps other
    // messages that may arrive meanwhile out of the count.
    EXPECT_EQ(logged.filter(QStringLiteral("[VXQmlInterface][toDouble]: info - ")).size(), 3);
}

// The records are filled before the table, because the table calls the writers while it is being
// initialised; a field set after that would not show in the text. Fields not set here are expected
// as 0, false or empty.
TEST(RecordJsonWriters, EdgeCases)
{
    UIStruct_wifi wifiRecord;
    wifiRecord.enable = true;
    wifiRecord.ssid = QStringLiteral("lab");
    wifiRecord.password = QStringLiteral("pw");
    wifiRecord.encryption = 4;
    wifiRecord.isEnabled = true;
    // Two entries in each list, because arrays are compared by position, unlike object keys: a
    // writer that reordered one of the lists would fail.
    wifiRecord.aplist = QStringList { QStringLiteral("a"), QStringLiteral("b") };
    wifiRecord.aplist_encryption = { 0, 4 };
    UIStruct_net netRecord;
    netRecord.mode = 7;
    // Assigned after wifiRecord is complete, so the nested wifi object is expected with the same
    // members as the Wi-Fi row has on its own.
    netRecord.wifi = wifiRecord;
    // The two address parts have the same shape, so each gets a different field set. If the writer
    // swapped ipv4 and wifi_ipv4, the address and the dnsMode flag would turn up in the wrong
    // object.
    netRecord.ipv4.address = QStringLiteral("127.0.0.5");
    netRecord.wifi_ipv4.dnsMode = true;
    UIStruct_commonSettings commonRecord;
    commonRecord.sleeptime = 5;
    commonRecord.name = QStringLiteral("lab");
    commonRecord.place = 1;
    commonRecord.serial_no = QStringLiteral("QZ1");
    UIStruct_changeip change;
    // Set although it must not appear: the expected text has ischangeIPSuccess alone.
    change.ip = QStringLiteral("127.0.0.9");
    change.ischangeIPSuccess = 1;
    UIStruct_autochangeip_settings autoChange;
    // Has the same key as the record above but is written as true, not 1. The comparison tells the
    // two apart, so the JSON type is part of what is tested.
    autoChange.ischangeIPSuccess = true;
    UIStruct_advanced_settings advancedRecord;
    advancedRecord.leading_edge = -1;
    advancedRecord.toner_stir_support = 1;
    UIStruct_softap softapRecord;
    softapRecord.ssid = QStringLiteral("ap");
    UIStruct_savetime savetimeRecord;
    savetimeRecord.sleeptime = 5;
    UIStruct_device device;
    device.name = QStringLiteral("office");
    device.url = QStringLiteral("socket://127.0.0.5");
    device.model = QStringLiteral("NORVEL Tessiro M3 Series");
    // Set so that its absence from the expected object means the writer dropped it, and not that
    // it was written with a default value.
    device.online = true;
    device.mfp = device.support_duplex = device.is_dark = true;
    UIStruct_status status;
    status.status = 193;
    status.simple_status = 8;
    status.toner = 40;
    status.enableSetting = true;
    // This flag and the simple_status_str below carry values that must not come out. The flag has
    // no key in the expected object, and the text is replaced by the one handed to statusObject,
    // "getting info". The error_str is passed through from the record.
    status.aux_flag = true;
    status.simple_status_str = QStringLiteral("printer's own text");
    status.error_str = QStringLiteral("cover open");
    UIStruct_ScanPara progress;
    progress.progress = 40;
    progress.page = 1;
    progress.width = 2480;
    progress.height = 3508;
    // Given a value so that the row shows it is left out: the expected object has no state key.
    progress.state = 9;
    // Fills the array to its last byte, so a writer that looked for a terminator would read on
    // into the neighbouring fields. The expected name has one letter for each byte of the array
    // and then stops.
    std::memset(progress.filename, 'a', sizeof progress.filename); // no terminator at all
    // A shorter name in the other array checks the usual case, where the text ends at the
    // terminator and the bytes behind it are ignored. The bytes c3 a4 must come out as one
    // character.
    std::strcpy(progress.filename2, "/tmp/tmpscan_x/p\xc3\xa4ge.jpg");
    std::strcpy(progress.copy_error, "Read-only file system");

    struct Case
    {
        const char *situation;
        // Filled by calling the writer when the table is built, so a crash in a writer happens
        // before a situation has been traced.
        QString text;
        const char *json;
    } cases[] = {
        { "sleep time", RecordJson::savetimeToJson(savetimeRecord), R"({"sleeptime":5})" },
        { "machine information", RecordJson::commonSettingsToJson(commonRecord),
            R"({"sleeptime":5,"name":"lab","place":1,"firmware_version":"","model_name":"",
                "serial_no":"QZ1"})" },
        { "soft access point", RecordJson::softapToJson(softapRecord),
            R"({"enable":false,"ssid":"ap","password":""})" },
        { "Wi-Fi with its access points in order", RecordJson::wifiToJson(wifiRecord),
            R"({"enable":true,"ssid":"lab","password":"pw","encryption":4,"wepkeyid":0,
                "isEnabled":true,"aplist":["a","b"],"aplist_encryption":[0,4]})" },
        { "network nests its parts", RecordJson::netToJson(netRecord),
            R"({"mode":7,
                "ipv4":{"mode":0,"dnsMode":false,"address":"127.0.0.5","subnetMask":"",
                        "gatewayAddress":"","dns":""},
                "wifi_ipv4":{"mode":0,"dnsMode":true,"address":"","subnetMask":"",
                             "gatewayAddress":"","dns":""},
                "wifi":{"enable":true,"ssid":"lab","password":"pw","encryption":4,"wepkeyid":0,
                        "isEnabled":true,"aplist":["a","b"],"aplist_encryption":[0,4]}})" },
        { "password", RecordJson::passwordToJson(UIStruct_password { QStringLiteral("x") }),
            R"({"password":"x"})" },
        { "address change as a number", RecordJson::changeIpToJson(change),
            R"({"ischangeIPSuccess":1})" },
        { "automatic address change as a boolean", RecordJson::autoChangeIpToJson(autoChange),
            R"({"ischangeIPSuccess":true})" },
        { "advanced settings", RecordJson::advancedSettingsToJson(advancedRecord),
            R"({"low_humidity_mode":0,"leading_edge":-1,"side_to_side":0,"image_density":0,
                "toner_stir_support":1})" },
        { "enable", RecordJson::enableToJson(255), R"({"enable":255})" },
        { "toner page number", RecordJson::tonerPageNumberToJson(1234),
            R"({"toner_page_number":1234})" },
        { "device: no online flag", RecordJson::text(RecordJson::deviceObject(device)),
            R"({"name":"office","url":"socket://127.0.0.5","model":"NORVEL Tessiro M3 Series",
                "mfp":true,"is_default":false,"support_wifi":false,"support_net":false,
                "support_duplex":true,"support_safe":false,"is_dark":true})" },
        { "status: the bridge's texts, no spare flag",
            RecordJson::text(RecordJson::statusObject(
                status, QStringLiteral("getting info"), QStringLiteral("file:///help"))),
            R"({"status":193,"simple_status":8,"toner":40,"enableScan":false,"enableCopy":false,
                "enableSetting":true,"nextpage":false,"simple_status_str":"getting info",
                "error_str":"cover open","error_detail":"","error_url":"file:///help"})" },
        { "scan progress: names end at their field", RecordJson::scanProgressToJson(progress),
            "{\"progress\":40,\"page\":1,\"width\":2480,\"height\":3508,\"is_duplex\":false,"
            "\"filename\":\"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\","
            "\"filename2\":\"/tmp/tmpscan_x/p\xc3\xa4ge.jpg\","
            "\"copy_error\":\"Read-only file system\"}" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situation);
        // Compared as objects, so the order in which a writer emits its keys is free; the layout
        // of the text is checked once, after this loop. Output that does not parse becomes an
        // empty object and fails, as the expectations here all have members.
        EXPECT_EQ(objectOf(c.text), objectOf(c.json)) << c.text.toStdString();
    }

    // The text is Qt's indented document form, so that logs compare.
    EXPECT_EQ(
        RecordJson::savetimeToJson(savetimeRecord), QStringLiteral("{\n    \"sleeptime\": 5\n}\n"));
}

// The table fixes the order of preference. An answering default wins. Otherwise an answering
// printer is taken, and of several the last one: with b and c both online the expected index is 2,
// not 1. If none answers, the default is taken, and without a default the first entry.
TEST(RecordJsonWriters, FirstDeviceOfAPrinterList)
{
    // Sets just the name and the two flags that the choice depends on; the name also lets the loop
    // below recognise each entry.
    const auto device = [](const char *name, bool online, bool isDefault) {
        UIStruct_device d;
        d.name = QString::fromLatin1(name);
        d.online = online;
        d.is_default = isDefault;
        return d;
    };
    struct Case
    {
        const char *situation;
        QList<UIStruct_device> devices;
        // Index into the list as it was passed in; -1 when there is nothing to choose from, so it
        // cannot be used as an index unchecked.
        int first;
    } cases[] = {
        { "empty list", {}, -1 },
        { "only the second answers",
            { device("a", false, false), device("b", true, false), device("c", false, false) }, 1 },
        { "third is the default and silent, none answers",
            { device("a", false, false), device("b", false, false), device("c", false, true) }, 2 },
        { "an answering printer beats a silent default",
            { device("a", false, true), device("b", true, false), device("c", true, false) }, 2 },
        { "the answering default wins",
            { device("a", true, false), device("b", true, true), device("c", true, false) }, 1 },
        { "nothing answers, no default", { device("a", false, false), device("b", false, false) },
            0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situation);
        const RecordJson::DeviceList list = RecordJson::deviceList(c.devices);
        EXPECT_EQ(list.firstDevice, c.first);
        // These two size checks are fatal, unlike the one before, because the loop below indexes
        // both lists by the size of the input and at() must not go past the end.
        ASSERT_EQ(list.devices.size(), c.devices.size());
        ASSERT_EQ(list.names.size(), c.devices.size());
        for (int i = 0; i < c.devices.size(); ++i) {
            EXPECT_EQ(list.names.at(i), c.devices.at(i).name);
            // Names and device objects have to run in parallel with the input, since firstDevice
            // is one index that must mean the same printer in each of them.
            EXPECT_EQ(list.devices.at(i).toObject().value("name").toString(), list.names.at(i));
        }
    }
    // An empty list must still give an array, not null or empty text; Qt's indented form writes
    // that as two brackets on separate lines.
    EXPECT_EQ(RecordJson::text(RecordJson::deviceList({}).devices), QStringLiteral("[\n]\n"));
}

// Masking works on the parsed text, at whatever depth the key sits. The mask is eight stars
// regardless of the value, so neither the length of "s3cret" nor the fact that 12345 was a number
// shows. Text the parser refuses cannot be searched for the key, so its size stands in for it: the
// object with the key twice is 41 bytes long, the one without its closing brace 20.
TEST(RecordJsonLog, PasswordsNeverReachTheLog)
{
    struct Case
    {
        const char *situation;
        const char *text;
        // The exact text, in compact form and with the keys sorted once something was masked: ssid
        // came before password in the input and comes after it here.
        const char *logged;
    } cases[] = {
        { "no password: as sent", R"({"sleeptime":5})", R"({"sleeptime":5})" },
        { "Wi-Fi password", R"({"ssid":"lab","password":"s3cret"})",
            R"({"password":"********","ssid":"lab"})" },
        { "nested in the network settings",
            R"({"mode":4,"wifi":{"ssid":"lab","password":"s3cret"},"ipv4":{}})",
            R"({"ipv4":{},"mode":4,"wifi":{"password":"********","ssid":"lab"}})" },
        { "inside an array", R"([{"password":"s3cret"}])", R"([{"password":"********"}])" },
        { "a password that is no text", R"({"password":12345})", R"({"password":"********"})" },
        { "a key twice is not shown", R"({"password":"s3cret","password":"s3cret"})",
            "(not JSON, 41 bytes)" },
        { "broken JSON is not shown", R"({"password":"s3cret")", "(not JSON, 20 bytes)" },
        { "nothing", "", "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situation);
        const QString shown = RecordJson::maskedForLog(QString::fromUtf8(c.text));
        // Compared as strings, not as objects as in the tests above, because some of the results
        // are not JSON at all. Key order and spacing therefore count.
        EXPECT_EQ(shown, QString::fromUtf8(c.logged));
        // Does not rely on the expected column: a row whose expectation itself contained the
        // password would pass the check above but fail here.
        EXPECT_FALSE(shown.contains(QStringLiteral("s3cret")));
    }
}
