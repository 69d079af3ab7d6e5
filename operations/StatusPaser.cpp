/*
 * Maps the printer's raw status codes to what the panel shows. Two tables carry the knowledge: one
 * gives each code up to 242 a coarse state, the other gives some codes a text key. The offers for
 * scan, copy and settings follow from the coarse state, apart from a few codes tested by number.
 * getUIStatus reads a live status into the record, falls back to offline or to the previous values
 * when the read fails, and then lets applyCode derive the remaining fields. Everything but that
 * read is static and keeps nothing between calls.
 */
#include "StatusPaser.h"

#include "DeviceIO.h"
#include "DeviceManager.h"
#include "DeviceStatus.h"

#include <QCoreApplication>
#include <QDebug>

#include <array>

namespace {

// The last index of the state table. A row in stateRanges that reaches past it must raise this
// number too; the table is built at compile time, so a write outside it does not compile.
constexpr int lastPrinterCode = 242;

// Both ends belong to the range: { 96, 101 } covers six codes. Where two rows overlap, the later
// one wins.
struct Range
{
    int first, last, state;
};

// The printer's codes by range; everything not listed is Status_Offline.
constexpr Range stateRanges[] = {
    { 0, 0, UIStruct::Status_Ready },
    { 1, 1, UIStruct::Status_Printing },
    { 2, 2, UIStruct::Status_Sleep },
    { 3, 3, UIStruct::Status_WarmingUp },
    { 4, 4, UIStruct::Status_Busy },
    { 7, 7, UIStruct::Status_Busy },
    { 96, 101, UIStruct::Status_Copying },
    { 106, 109, UIStruct::Status_Scanning },
    { 127, 128, UIStruct::Status_Error },
    { 129, 129, UIStruct::Status_Warning },
    { 133, 133, UIStruct::Status_Busy },
    { 134, 134, UIStruct::Status_Warning },
    { 186, 195, UIStruct::Status_Error },
    { 197, 197, UIStruct::Status_Error },
    { 198, 198, UIStruct::Status_WarmingUp },
    { 199, 199, UIStruct::Status_FWUpdating },
    { 200, 200, UIStruct::Status_Warning },
    { 204, 207, UIStruct::Status_Error },
    { 209, 225, UIStruct::Status_Error },
    { 227, 229, UIStruct::Status_Error },
    { 232, 233, UIStruct::Status_Error },
    { 234, 234, UIStruct::Status_Warning },
    { 239, 239, UIStruct::Status_Error },
};

// One byte per printer code, so the lookup is a single index.
constexpr std::array<unsigned char, lastPrinterCode + 1> makeStateTable()
{
    // Initialised with braces because a constexpr function before C++20 may not declare an
    // uninitialised local; the loop below then sets the real default.
    std::array<unsigned char, lastPrinterCode + 1> table {};
    for (auto &state : table)
        state = UIStruct::Status_Offline;
    // The row { 186, 195 } writes ten entries; 196 is in no row and stays offline, and 197 becomes
    // an error through its own row.
    for (const Range &range : stateRanges) {
        for (int code = range.first; code <= range.last; ++code)
            table[size_t(code)] = static_cast<unsigned char>(range.state);
    }
    return table;
}

// Being constexpr, the table exists before any static constructor runs, so a lookup is valid at
// any time in the program.
constexpr auto stateTable = makeStateTable();

// One text per code. A code may have a state and no row here: code 0 is Status_Ready but has no
// text, so its error text stays empty.
struct CodeText
{
    int code;
    const char *key;
    bool restart; // the long text asks for a restart, quoting the short one
};

// Code 97 (next page of a copy) depends on the job value and is handled apart.
const CodeText codeTexts[] = {
    { 1, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Printing"), false },
    { 3, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_WarmingUp"), false },
    { 4, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Print_Cancelling"), false },
    { 7, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Processing"), false },
    { 96, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Copying"), false },
    { 98, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Copying"), false },
    { 99, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Copy_Cancelling"), false },
    { 100, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_ID_Card_Mode"), false },
    { 101, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Duplex_Copy_Mode"), false },
    { 106, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Scanning"), false },
    { 107, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Scanning"), false },
    { 108, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Scan_Cancelling"), false },
    { 109, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Scanner_Busy"), false },
    { 127, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Toner_End_ABC"), false },
    { 128, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Toner_End_ABC"), false },
    { 129, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Toner_Near_End"), false },
    { 133,
        QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Waiting_2nd_pages_when_print_manual_duplex_job"),
        false },
    { 134, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_OPC_Near_End"), false },
    { 186, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Paper_Not_Reach_Duplex_Entry_Sensor"), false },
    { 187, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Duplex_Tray_NoFeed_Jam"), false },
    { 188, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Paper_Jam_Paper_Remained"), false },
    { 189, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Paper_Jam_Nofeed"), false },
    { 190, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Paper_Jam_Regist"), false },
    { 191, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Paper_Jam_Paper_Remained"), false },
    { 192, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Paper_Jam_Exit"), false },
    { 193, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Cover_Open"), false },
    { 194, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_PDL_Memory_Overflow"), false },
    { 195, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_No_Paper"), false },
    { 197, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_No_Toner_Cartridge"), false },
    { 198, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Toner_End_ABC"), false },
    { 199, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_FW_Updating"), false },
    { 200, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_OverHeat_error"), false },
    { 204, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_OPC_End_ABC_Plus"), false },
    { 205, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Polygon_Motor_on_timeout_error"), true },
    { 206, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Polygon_Motor_off_timeout_error"), true },
    { 207, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Polygon_Motor_lock_signal_error"), true },
    { 209, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Beam_synchronize_error"), true },
    { 210, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Bias_leak"), true },
    { 211, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_plate_action_error"), true },
    { 212, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Main_Motor_error"), true },
    { 213, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Fan_Motor_error"), true },
    { 214, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Fuser_thermistor_error"), true },
    { 215, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Fuser_reload_error"), true },
    { 216, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_High_temperature_soft_check_error"), true },
    { 217, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_High_temperature_hard_check_error"), true },
    { 218, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Fuser_full_heater_error"), true },
    { 219, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Fuser_3times_jam_error"), true },
    { 220, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Low_voltage_fuser_reload_error"), true },
    { 221, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Machine_thermistor_error"), true },
    { 222, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Printer_internal_error"), true },
    { 223, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Print_request_signal_doesnt_come"), true },
    { 225, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_USB_write_failed_during_scan_job_cancelling"),
        false },
    { 228, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_NET_write_failed_during_scan_job_cancelling"),
        false },
    { 229, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Scanner_not_found_home_position"), true },
    { 232, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Wireless_Dongle_Config_Fail"), true },
    { 233, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Scan_Calibration_Error"), true },
    { 234, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_OCP_IIC_Comm_Error"), true },
    { 239, QT_TRANSLATE_NOOP("StatusPaser", "ResStr_DMA_Error"), true },
};

// The macro only marks the key for the translation tools and leaves the literal as it is;
// translated() does the lookup later. The adjacent literals join into one key, which must match
// the translation file as a whole.
const char *const restartKey = QT_TRANSLATE_NOOP("StatusPaser",
    "ResStr_Turn_off_the_printer_and_turn_it_on_again_Contact_customer_support_if_this_failure_is_"
    "repeated_SCxxx");

// Linear search over the static table. The result stays valid for the whole run and is null for a
// code without a text, so callers must test it.
const CodeText *findText(int code)
{
    for (const CodeText &entry : codeTexts) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}

// Looks the key up on each call, so a language changed at run time shows with the next status. The
// context must be the same as in the QT_TRANSLATE_NOOP marks, or nothing is found; Qt then returns
// the key itself.
QString translated(const char *key)
{
    return QCoreApplication::translate("StatusPaser", key);
}

} // namespace

StatusPaser::StatusPaser(DeviceIOManager *deviceManager, QObject *parent)
    : QObject(parent)
    , m_deviceManager(deviceManager)
{ }

int StatusPaser::getSimpleStatus(int code)
{
    // Unsigned, so a negative code lands outside the table too.
    if (unsigned(code) > unsigned(lastPrinterCode))
        return UIStruct::Status_Offline;
    // For example 195 gives Status_Error, while 196, a gap in the ranges, gives Status_Offline
    // just as 243 does above.
    return stateTable[size_t(code)];
}

// Takes a raw printer code, not a coarse state; the two number sets overlap, so passing a Status_
// value here would give a wrong answer without any error.
bool StatusPaser::enableScan(int code)
{
    // Code 195 is the no-paper code. The table makes it Status_Error, which the test below
    // refuses, yet a scan needs no paper; enableCopy has no such exception.
    if (code == UIStruct::WarmingUp || code == 195)
        return true;
    const int state = getSimpleStatus(code);
    return state == UIStruct::Status_Ready || state == UIStruct::Status_Sleep
        || state == UIStruct::Status_WarmingUp || state == UIStruct::Status_Warning;
}

// Stricter than enableScan: the one code tested first is accepted, but another code whose state is
// Status_WarmingUp is refused here and accepted there. A warning such as 129 still allows both.
bool StatusPaser::enableCopy(int code)
{
    if (code == UIStruct::WarmingUp)
        return true;
    const int state = getSimpleStatus(code);
    return state == UIStruct::Status_Ready || state == UIStruct::Status_Sleep
        || state == UIStruct::Status_Warning;
}

// Errors and busy states keep the settings open. What closes them is an offline state, which
// includes codes the table does not know, such as 5.
bool StatusPaser::enableSetting(int code)
{
    return getSimpleStatus(code) != UIStruct::Status_Offline;
}

// The short text. The job value matters for the next-page code alone; for any other code it is
// ignored and the text table decides.
QString StatusPaser::getErrorStr(int code, int job)
{
    if (code == UIStruct::CopyScanNextPage) {
        if (job == 8)
            return translated(QT_TRANSLATE_NOOP(
                "StatusPaser", "ResStr_Turn_card_over_to_copy_the_reverse_cpath"));
        if (job == 7 || job == 2)
            return translated(QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Place_Next_Page"));
        // Another job value gets no text, and the table search is skipped because this code has no
        // row there.
        return QString();
    }
    const CodeText *entry = findText(code);
    return entry ? translated(entry->key) : QString();
}

// The long text is the short one unless the row asks for a restart: 195 returns its no-paper text
// unchanged, while 205 returns the restart text with the polygon motor text put in place of %1.
QString StatusPaser::getErrorDetail(int code, int job)
{
    const QString shortText = getErrorStr(code, job);
    const CodeText *entry = findText(code);
    if (!entry || !entry->restart)
        return shortText;
    // The marker is tested before arg() because Qt logs a warning when it has no place to fill.
    const QString text = translated(restartKey);
    // Without a translation the key shows as it is; it has no %1 to fill.
    return text.contains(QLatin1String("%1")) ? text.arg(shortText) : text;
}

// Takes a coarse state, the result of getSimpleStatus, and not a printer code.
QString StatusPaser::getSimpleStatusStr(int state)
{
    switch (state) {
    case UIStruct::Status_Ready:
    // A warning does not stop the printer from working, so it reads as ready; the cause is in the
    // error text of the same record.
    case UIStruct::Status_Warning:
        return translated(QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Ready"));
    case UIStruct::Status_Sleep:
        return translated(QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Sleep"));
    case UIStruct::Status_Offline:
        return translated(QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Offline"));
    case UIStruct::Status_WarmingUp:
        return translated(QT_TRANSLATE_NOOP("StatusPaser", "ResStr_WarmingUp"));
    case UIStruct::Status_Busy:
        return translated(QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Busy"));
    case UIStruct::Status_FWUpdating:
        return translated(QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Busy_FWUpdate"));
    case UIStruct::Status_Copying:
        return translated(QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Copying"));
    case UIStruct::Status_Scanning:
        return translated(QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Scanning"));
    case UIStruct::Status_Error:
        return translated(QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Error"));
    case UIStruct::Status_Printing:
        return translated(QT_TRANSLATE_NOOP("StatusPaser", "ResStr_Printing"));
    // A value outside the known states gives an empty text.
    default:
        return QString();
    }
}

// Everything here comes from the code passed in, so calling it again with the same code gives the
// same fields. The record must not be null.
void StatusPaser::applyCode(int code, UIStruct_status *uistatus)
{
    // The long text never depends on the job value, so code 97 has none.
    uistatus->error_detail = getErrorDetail(code, 0);
    uistatus->simple_status = getSimpleStatus(code);
    // Reads the field set just above, so the two lines cannot change places.
    uistatus->simple_status_str = getSimpleStatusStr(uistatus->simple_status);
    uistatus->enableScan = enableScan(code);
    uistatus->enableCopy = enableCopy(code);
    uistatus->enableSetting = enableSetting(code);
    // Assigned for every code, so the flag of an earlier next-page request is cleared by the next
    // status.
    uistatus->nextpage = code == UIStruct::CopyScanNextPage;
}

// The checks come before the first write, so a -1 leaves the record as it was. After them the
// result is 0 whether or not the printer answered; the caller sees a failed read in the record and
// not in the return value.
int StatusPaser::getUIStatus(Printer_struct *printer, UIStruct_status *uistatus)
{
    if (!uistatus) {
        qDebug() << "[StatusPaser][getUIStatus] uistatus was nullpointer";
        return -1;
    }
    if (!m_deviceManager) {
        qDebug() << "[StatusPaser][getUIStatus] device_manager was nullpointer";
        return -1;
    }
    if (!printer) {
        qDebug() << "no device";
        return -1;
    }
    DeviceIO *device = m_deviceManager->getDevice(printer);
    if (!device) {
        qDebug() << "get device fail";
        return -1;
    }
    // Zeroed, so no field holds leftover stack bytes if the read does not fill it.
    PrinterStatus_struct read {};
    if (getPrinterStatusFromDevice(device, printer, &read) == 0) {
        uistatus->status = read.PrinterStatus;
        uistatus->aux_flag = read.spare != 0;
        uistatus->toner = read.TonelStatusLevelK;
        uistatus->error_str = getErrorStr(read.PrinterStatus, read.job);
    } else {
        // A network printer is never "found": not answering means offline.
        // A USB printer that is there but busy keeps what it showed last.
        if (device->foundFlag() == 0) {
            // Toner is set to 0 along with the state, so an old level does not stay on show beside
            // an offline printer.
            uistatus->status = UIStruct::Offline;
            uistatus->toner = 0;
            uistatus->error_str = getErrorStr(UIStruct::Offline, 0);
        }
        // Cleared in both cases of a failed read, also for the USB printer that keeps its other
        // values.
        uistatus->aux_flag = false;
    }
    // Takes the code from the record and not from the read: after a failure that is Offline or the
    // kept one. A found USB printer last seen at code 1 therefore still shows as printing.
    applyCode(uistatus->status, uistatus);
    return 0;
}
