#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

// The vocabulary the screens, the QML bridge and the command layer share.
// UIStruct only carries the enumerations, so that the code and (through the
// bridge's meta-object) QML read the same names and values; it is never
// instantiated.
class UIStruct : public QObject
{
    Q_OBJECT
public:
    enum CmdType {
        CMD_GetDefaultPrinter = 0,
        CMD_GetPrinters,
        CMD_GetStatus,
        CMD_Scan,
        CMD_ScanUpdate,
        CMD_SetCurrentPrinter,
        CMD_COPY,
        CMD_SetCommonSettings,
        CMD_GetCommonSettings,
        CMD_SetSoftap,
        CMD_GetSoftap,
        CMD_SetWifi,
        CMD_GetWifi,
        CMD_SetIpv4,
        CMD_GetIpv4,
        CMD_SetSavetime,
        CMD_GetSavetime,
        CMD_SetPassword,
        CMD_GetPassword,
        CMD_checkPassword,
        CMD_SetScanpath,
        CMD_GetScanpath,
        CMD_SetAdvancedSettings,
        CMD_GetAdvancedSettings,
        CMD_ResetToner,
        CMD_ResetDrum,
        CMD_ResetFusingsc,
        CMD_GetJobAutoCancel,
        CMD_SetJobAutoCancel,
        CMD_ClearOPC,
        CMD_ClearMemory,
        CMD_FactoryReset,
        CMD_SavePDF,
        CMD_SaveImage,
        CMD_deleteImages,
        CMD_SetNet,
        CMD_GetNet,
        CMD_PrintTestPage,
        CMD_UserCenter,
        CMD_GetTonerMsg2,
        CMD_TonerRecoveryAccept,
        CMD_TonerRecoveryCancel,
        CMD_IsMainView,
        CMD_IsNotMainView,
        CMD_IsRetry,
        CMD_AutoChangIp,
        CMD_ChangIp,
        CMD_UpdataCurrentPrinter,
        CMD_Toner_Stir_Set,
        CMD_GetAdvancedSettings1, // 49
    };
    Q_ENUM(CmdType)

    enum CMDState {
        CMDState_scanPageStart = 0,
        CMDState_scanPageProgress,
        CMDState_scanPageComplete,
        CMDState_cmdInit,
        CMDState_cmdStart,
        CMDState_searchedOneDevice,
    };
    Q_ENUM(CMDState)

    enum SIMPLE_STATUS {
        Status_Ready = 0,
        Status_Sleep,
        Status_Offline,
        Status_WarmingUp,
        Status_Busy,
        Status_FWUpdating,
        Status_Copying,
        Status_Scanning,
        Status_Error,
        Status_Printing,
        Status_Warning,
    };
    Q_ENUM(SIMPLE_STATUS)

    // Codes 0 to 242 are the printer's own; 256 and up the panel's. Some
    // codes have two names; the order below decides which name a value
    // looks up to (the first declared), so it must not be re-sorted.
    enum EnumStatus {
        Ready = 0,
        Printing = 1,
        PowerSaving = 2,
        WarmingUp = 3,
        PrintCanceling = 4,
        Processing = 7,
        CopyScanning = 96,
        CopyScanNextPage = 97,
        CopyPrinting = 98,
        CopyCanceling = 99,
        IDCardMode = 100,
        DuplexCopyMode = 101,
        ScanScanning = 106,
        ScanSending = 107,
        ScanCanceling = 108,
        ScannerBusy = 109,
        TonerEnd1 = 127,
        TonerEnd2 = 128,
        TonerNearEnd = 129,
        OPCNearEnd = 134,
        OPCEnd = 204,
        ManualFeedRequired = 133,
        PaperNotReachDuplexEntrySensor = 186,
        DuplexTrayNoFeedJam = 187,
        InitializeJam = 188,
        NofeedJam = 189,
        JamAtRegistStayOn = 190,
        JamAtExitNotReach = 191,
        JamAtExitStayOn = 192,
        CoverOpen = 193,
        NoTonerCartridge = 197,
        WasteTonerFull = 198,
        PDLMemoryOver = 194,
        FWUpdate = 199,
        OverHeat = 200,
        PolygomotorOnTimeoutError = 205,
        PolygomotorOffTimeoutError = 206,
        PolygomotorLockSignalError = 207,
        BeamSynchronizeError = 209,
        BiasLeak = 210,
        PlateActionError = 211,
        MainmotorError = 212,
        MainFanMotorEorror = 213,
        JoinerThermistorError = 214,
        JoinerReloadError = 215,
        HighTemperatureErrorSoft = 216,
        HighTemperatureErrorHard = 217,
        JoinerFullHeaterError = 218,
        Joiner3timesJamError = 219,
        LowVoltageJoinerReloadError = 220,
        MotorThermistorError = 221,
        EEPROMCommunicationError = 222,
        CTL_PRREQ_NSignalNoCome = 223,
        SCAN_USB_Disconnect = 225,
        SCAN_NET_Disconnect = 228,
        ScanMotorError = 229,
        SCAN_DRV_CALIB_FAIL = 233,
        NetWirelessDongleCfgFail = 232,
        ScanDriverCalibrationFail = 233,
        DMAError = 239,
        TouchPanelError = 234,
        ADFERROR_converopen = 224,
        ADFERROR_jam = 227,
        Unknown = 240,
        Offline = 241,
        PowerOff = 242,
        Usb_Scanning = 106,
        Usb_Printing = 1,
        Usb_Locked = 256,
        Show_duplex_automation = 257,
        Show_ID_Card_automation = 258,
        Show_Nin1_automation = 259,
        Cancel_search_device = 260,
        Not_Support_CMD = 261,
    };
    Q_ENUM(EnumStatus)

    // Registers every record below with the meta-type system under its own
    // name, so they travel in a QVariant and through queued connections.
    // Safe to call more than once.
    static void registerTypes();

private:
    UIStruct() = default;
};

// One printer of the printer list.
struct UIStruct_device
{
    bool online = false; // answered the search probe; not sent to the screens
    bool is_default = false;
    bool mfp = false;
    bool support_wifi = false;
    bool support_net = false;
    bool support_duplex = false;
    bool support_safe = false;
    bool is_dark = false;
    QString name;
    QString url;
    QString model;
};

// The printer status the panel shows.
struct UIStruct_status
{
    int status = 0;
    int simple_status = 0;
    int toner = 0;
    bool enableScan = false;
    bool enableCopy = false;
    bool enableSetting = false;
    bool nextpage = false;
    bool aux_flag = false; // not sent to the screens
    QString simple_status_str;
    QString error_str;
    QString error_detail;
};

struct UIStruct_scanSettings
{
    int originalSize = 0;
    int color = 0;
    int quality = 0;
    int dpi = 0;
    int document_type = 0;
    int brightness = 0;
    int contrast = 0;
    QString scanpath;
};

// Progress of one scan page. Copied as a whole, so it keeps plain arrays.
struct UIStruct_ScanPara
{
    int width = 0;
    int height = 0;
    int page = 0;
    int state = 0; // not sent to the screens
    int progress = 0;
    bool is_duplex = false;
    char filename[128] = {};
    char filename2[4096] = {}; // a whole path
    // Why the page has no copy in the user's scan folder (empty when it has).
    char copy_error[256] = {};
};

struct UIStruct_copySettings
{
    int copies = 0;
    int quality = 0;
    int originalSize = 0;
    int paperSize = 0;
    int paperType = 0;
    int percent = 0;
    int duplex = 0;
    int pagies = 0;
    int darkness = 0;
};

struct UIStruct_wifi
{
    bool enable = false;
    QString ssid;
    QString password;
    int encryption = 0;
    int wepkeyid = 0;
    bool isEnabled = false;
    QList<int> aplist_encryption; // index-aligned with aplist
    QStringList aplist;
};

struct UIStruct_softap
{
    bool enable = false;
    QString ssid;
    QString password;
};

struct UIStruct_ipv4
{
    int mode = 0;
    bool dnsMode = false;
    QString address;
    QString subnetMask;
    QString gatewayAddress;
    QString dns;
};

struct UIStruct_net
{
    int mode = 0; // bits: 1 wired IPv4, 2 Wi-Fi IPv4, 4 Wi-Fi client
    UIStruct_wifi wifi;
    UIStruct_ipv4 wifi_ipv4;
    UIStruct_ipv4 ipv4;
};

struct UIStruct_commonSettings
{
    int sleeptime = 0;
    QString name;
    int place = 0;
    QString firmware_version;
    QString model_name;
    QString serial_no;
};

struct UIStruct_savetime
{
    int sleeptime = 0;
};

struct UIStruct_password
{
    QString password;
};

struct UIStruct_changeip
{
    QString ip;
    int ischangeIPSuccess = 0;
};

// The answer of the automatic address repair.
struct UIStruct_autochangeip_settings
{
    bool ischangeIPSuccess = false;
};

struct UIStruct_advanced_settings
{
    int low_humidity_mode = 0;
    int leading_edge = 0;
    int side_to_side = 0;
    int image_density = 0;
    int toner_stir_support = 0;
};

struct UIStruct_printtestpage
{
    int result = 0;
};

struct UIStruct_pdf
{
    QString filename;
    QStringList filelist;
    int aux_value = 0; // carried along, read by nobody
};

struct UIStruct_image
{
    QString target_filename;
    QString filename;
    QString old_target_filename;
    QString save_filename;
    int brightness = 0;
    int contrast = 0;
    int angle = 0;
};

Q_DECLARE_METATYPE(UIStruct_device)
Q_DECLARE_METATYPE(UIStruct_status)
Q_DECLARE_METATYPE(UIStruct_scanSettings)
Q_DECLARE_METATYPE(UIStruct_ScanPara)
Q_DECLARE_METATYPE(UIStruct_copySettings)
Q_DECLARE_METATYPE(UIStruct_wifi)
Q_DECLARE_METATYPE(UIStruct_softap)
Q_DECLARE_METATYPE(UIStruct_ipv4)
Q_DECLARE_METATYPE(UIStruct_net)
Q_DECLARE_METATYPE(UIStruct_commonSettings)
Q_DECLARE_METATYPE(UIStruct_savetime)
Q_DECLARE_METATYPE(UIStruct_password)
Q_DECLARE_METATYPE(UIStruct_changeip)
Q_DECLARE_METATYPE(UIStruct_autochangeip_settings)
Q_DECLARE_METATYPE(UIStruct_advanced_settings)
Q_DECLARE_METATYPE(UIStruct_printtestpage)
Q_DECLARE_METATYPE(UIStruct_pdf)
Q_DECLARE_METATYPE(UIStruct_image)
