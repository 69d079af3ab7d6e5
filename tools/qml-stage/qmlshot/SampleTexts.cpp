/*
 * Supplies English texts for the resource keys the screens use, from a fixed table in memory
 * instead of a translation file. Qt asks translate() for each key, and the answer comes straight
 * from the table. A key that isn't listed yields a null string, which Qt takes as "not
 * translated": it tries the other installed translators and finally shows the key itself. A raw
 * ResStr_ name on a screen therefore points to an entry absent from the table.
 */
#include "SampleTexts.h"

#include <QHash>

namespace {

// The table is built on the first call and shared by reference afterwards, so lookups copy only
// the text they return. Keys must match exactly, including case and suffix: ResStr_OK and
// ResStr_OK_3 are separate entries with the same text. Markers such as %1 and %2 are returned
// untouched for the caller to fill in, so a reworded text must keep them. The dash and the circled
// signs need this source to stay UTF-8.
const QHash<QString, QString> &texts()
{
    // clang-format off
    static const QHash<QString, QString> table = {
        { "ResStr_OK", "OK" },
        { "ResStr_OK_3", "OK" },
        { "ResStr_Yes", "Yes" },
        { "ResStr_No", "No" },
        { "ResStr_Cancel", "Cancel" },
        { "ResStr_Norvel_Printer", "Norvel Print" },
        { "ResStr_Setting_Successfully", "Set up successfully." },
        { "ResStr_Setting_Fail", "Failed to set up." },
        { "ResStr_Toast_Copy_Job", "Copy task delivered." },
        { "ResStr_Remaining_Toner_Toast", "The toner level is for reference only." },
        { "ResStr_Msg_IP_changed", "The printer's IP address changed. Your printer may be disconnected the next "
                                   "time you restart it. Add the printer again if it doesn't work." },
        { "ResStr_This_operation_will_reset_the_toner", "This will reset the toner level to 100%. Make sure that "
                                                        "you've replaced the toner cartridge. Continue?" },
        { "ResStr_click_yes_reset_printer", "If you click OK, your printer will restart and restore to its "
                                            "factory settings." },
        { "ResStr_IP_Address_Repair_Notice_Title", "Check IP address" },
        { "ResStr_IP_Address_Repair_IP_Now", "Currently saved IP address: %1" },
        { "ResStr_IP_Address_Repair_Notice_Description", "Press and hold Start on the printer to print the "
            "information sheet so you can find the printer's actual IP address. If the IP address currently "
            "saved in the app is different from the actual one, modify it manually." },
        { "ResStr_IP_Address_Repair_Fail_Description", "Connection failed. Make sure that the currently saved IP "
            "address is the same as the actual one. You can also click VIEW DETAILS to learn about other "
            "solutions." },
        { "ResStr_IP_Address_Repair_Fail_Retry", "Check again" },
        { "ResStr_IP_Address_Repair_Fail_More", "View details" },
        { "ResStr_IP_Address_Repair_Fail_Cancel", "Cancel" },
        { "ResStr_Replace_Cartridge_Notice_One", "The toner is running low. Install a new cartridge." },
        { "ResStr_Replace_Cartridge_Bought", "Already have one" },
        { "ResStr_Replace_Cartridge_Cancel", "Ignore" },
        { "ResStr_Replace_Cartridge_Notice_Two", "Unlock and take out the cartridge." },
        { "ResStr_Replace_Cartridge_Notice_Three", "Shake the new cartridge for %1–%2 seconds. The powder in it "
                                                   "should be shaken loose and evenly distributed." },
        { "ResStr_Replace_Cartridge_Notice_Four", "Install and lock the cartridge." },
        { "ResStr_Cartridge_Reset_Detection", "Press and hold ⊕ and ⊝ for %1 seconds until \"66\" is displayed "
                                              "to finish resetting the cartridge. This should take about %2 "
                                              "minutes." },
        { "ResStr_Replace_Cartridge_Notice_Next", "Next" },
        { "ResStr_Replace_Cartridge_Notice_Back", "Back" },
        { "ResStr_Replace_Cartridge_Finish", "Done" },
        { "ResStr_Replace_Cartridge_Try_Next", "Later" },
        { "ResStr_Identity_Authentication", "Identity authentication" },
        { "ResStr_Password", "Password" },
        { "ResStr_Password_Tip", "Enter the password set on the printer." },
        { "ResStr_Login", "Log in" },
        { "ResStr_Density_Adjustment_extra_light", "Lighter" },
        { "ResStr_Color_Mode", "Colour mode" },
        { "ResStr_View_Details", "View details" },
    };
    // clang-format on
    return table;
}

} // namespace

// Context, disambiguation and plural count are unnamed because they play no part: a key has the
// same text on every screen.
QString SampleTexts::translate(const char *, const char *sourceText, const char *, int) const
{
    // For example, ResStr_Login gives "Log in". value() returns a default-constructed QString for
    // an unknown key and doesn't add it to the table; that null result is what lets Qt fall back.
    return texts().value(QString::fromUtf8(sourceText));
}
