/*
 * Builds a hash from a fixed list of key and text pairs and answers Qt's translation lookups from
 * it. A test installs one object with QCoreApplication::installTranslator(); from then on a lookup
 * reaches translate(), which checks the context first and the hash second. The hash is filled in
 * the constructor and only read afterwards, so no translation file is involved. What is not in the
 * list gets a null string, on which Qt goes on to other translators and finally to the key itself.
 */
#pragma once

#include <QHash>
#include <QString>
#include <QTranslator>

// The English texts the panel ships for the status keys (context
// "StatusPaser"), so tests can read what a user sees. Keys without a shipped
// text stay untranslated and show as the key.
class EnglishStatusTexts : public QTranslator
{
public:
    EnglishStatusTexts()
    {
        // A key has to match the source string letter for letter, since a misspelt one is simply
        // not found. The %1 in the restart text has to stay: it takes the short text, so code 213
        // with "Fan error" reads "Error: Fan error. Restart the printer and try again." Adjacent
        // literals are joined without a gap, so the space between two words must stand inside one
        // of the parts.
        const char *const pairs[][2] = {
            { "ResStr_Printing", "Printing…" },
            { "ResStr_WarmingUp", "Preheating…" },
            { "ResStr_Print_Cancelling", "Canceling…" },
            { "ResStr_Processing", "Processing…" },
            { "ResStr_Copying", "Copying…" },
            { "ResStr_Place_Next_Page", "Turn to the next page or change the document." },
            { "ResStr_Copy_Cancelling", "Canceling…" },
            { "ResStr_Scanning", "Scanning…" },
            { "ResStr_Scan_Cancelling", "Canceling…" },
            { "ResStr_Scanner_Busy", "Scanner busy" },
            { "ResStr_Toner_End_ABC", "Toner empty" },
            { "ResStr_Toner_Near_End", "Toner will be empty soon" },
            { "ResStr_OPC_Near_End", "Drum life ends soon" },
            { "ResStr_Paper_Not_Reach_Duplex_Entry_Sensor", "Paper jam in duplex printing unit" },
            { "ResStr_Duplex_Tray_NoFeed_Jam", "Paper feed error in duplex printing unit" },
            { "ResStr_Paper_Jam_Paper_Remained", "Internal paper jam" },
            { "ResStr_Paper_Jam_Nofeed", "Out of paper or paper feed error" },
            { "ResStr_Paper_Jam_Regist", "Paper jam at feeder entry" },
            { "ResStr_Paper_Jam_Exit", "Paper jam at feeder exit" },
            { "ResStr_Cover_Open", "Cover or rear access door open." },
            { "ResStr_PDL_Memory_Overflow",
                "PDL memory full. Press the power button to clear the error." },
            { "ResStr_No_Paper", "Out of paper" },
            { "ResStr_No_Toner_Cartridge", "No toner cartridge" },
            { "ResStr_FW_Updating", "Firmware update in progress" },
            { "ResStr_OverHeat_error", "Printer overheated" },
            { "ResStr_OPC_End_ABC_Plus",
                "Drum unit life over. Replace the Drum unit, then reset it in Settings > "
                "Advanced." },
            { "ResStr_Polygon_Motor_on_timeout_error", "Polygon motor on timeout" },
            { "ResStr_Polygon_Motor_off_timeout_error", "Polygon motor off timeout" },
            { "ResStr_Polygon_Motor_lock_signal_error", "Polygon motor signal error" },
            { "ResStr_Beam_synchronize_error", "LD signal syncing error" },
            { "ResStr_Bias_leak", "High-voltage power supply unit error" },
            { "ResStr_plate_action_error", "Printer base plate error" },
            { "ResStr_Main_Motor_error", "Motor error" },
            { "ResStr_Fan_Motor_error", "Fan error" },
            { "ResStr_Fuser_thermistor_error", "Fuser temperature sensor error" },
            { "ResStr_Fuser_reload_error", "Fuser temperature rising error" },
            { "ResStr_High_temperature_soft_check_error",
                "Fuser overheated due to software error" },
            { "ResStr_High_temperature_hard_check_error",
                "Fuser overheated due to hardware error" },
            { "ResStr_Fuser_full_heater_error",
                "Fuser heater lamp error after staying on continuously" },
            { "ResStr_Fuser_3times_jam_error", "Paper jammed in fuser 3 times consecutively" },
            { "ResStr_Low_voltage_fuser_reload_error",
                "Startup temperature error under low voltage" },
            { "ResStr_Machine_thermistor_error", "Printer temperature error" },
            { "ResStr_Printer_internal_error", "Internal printer error" },
            { "ResStr_Print_request_signal_doesnt_come", "PRREQ signal error" },
            { "ResStr_USB_write_failed_during_scan_job_cancelling",
                "Unable to write data transferred through the USB cable during scanning. Scanning "
                "task canceled." },
            { "ResStr_NET_write_failed_during_scan_job_cancelling",
                "Unable to write data transferred via the Internet during scanning. Scanning task "
                "canceled." },
            { "ResStr_Scanner_not_found_home_position",
                "Scanning unit can't locate the initial position" },
            { "ResStr_Wireless_Dongle_Config_Fail", "Wireless module configuration error" },
            { "ResStr_Scan_Calibration_Error", "Scanning unit calibration error" },
            { "ResStr_OCP_IIC_Comm_Error", "Touchscreen error" },
            { "ResStr_DMA_Error", "DMA Error" },
            { "ResStr_Turn_off_the_printer_and_turn_it_on_again_Contact_customer_support_if_this_"
              "failure_is_repeated_SCxxx",
                "Error: %1. Restart the printer and try again." },
            { "ResStr_Ready", "Standby" },
            { "ResStr_Sleep", "Sleeping" },
            { "ResStr_Offline", "Offline" },
            { "ResStr_Busy", "Busy" },
            { "ResStr_Busy_FWUpdate", "Upgrading…" },
            { "ResStr_Error", "Error" },
        };
        // The texts that end in "…" need fromUtf8(): the character is three bytes in UTF-8, and
        // "Printing…" has to become nine characters, not eleven. If a key were listed twice,
        // insert() would keep the later text.
        for (const auto &pair : pairs)
            m_texts.insert(QString::fromUtf8(pair[0]), QString::fromUtf8(pair[1]));
    }

    // QTranslator judges by the translation data it has loaded, which is none here, so without
    // this override the object would count as empty and installTranslator() would return false.
    bool isEmpty() const override { return false; }

    // The unnamed parameters are the disambiguation and the count for plural forms. Both are
    // ignored, so a key has one text whatever the caller passes.
    QString translate(const char *context, const char *sourceText, const char * = nullptr,
        int = -1) const override
    {
        // qstrcmp() accepts a null context, which strcmp() does not. The same source string under
        // another context stays untranslated.
        if (qstrcmp(context, "StatusPaser") != 0)
            return QString();
        // value() gives a null QString for a key without an entry, such as
        // ResStr_Turn_card_over_to_copy_the_reverse_cpath, and not an empty text that would blank
        // the display.
        return m_texts.value(QString::fromUtf8(sourceText));
    }

private:
    QHash<QString, QString> m_texts;
};
