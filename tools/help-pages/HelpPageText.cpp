/*
 * Collects the words of one help page in the language of the installed translator.
 * HelpPageText::of() looks up the text of each status in the topic, drops empty and repeated ones,
 * picks a title and, if the topic asks for it, adds the steps of cartridgeGuide. guidePictures()
 * reads the same table, so a picture added there shows up in both.
 */
#include "HelpPageText.h"

#include "StatusPaser.h"
#include "UIStruct.h"

#include <QCoreApplication>

namespace {

struct GuideStep
{
    const char *picture;
    const char *key;
    // The guide's placeholders, filled as the guide on the screen fills them
    // (TonerResetBox.qml); null where the text has none.
    const char *first;
    const char *second;
};

// The panel's cartridge replacement guide, step by step.
const GuideStep cartridgeGuide[] = {
    { "resetToner1.png", QT_TRANSLATE_NOOP("TonerResetBox", "ResStr_Replace_Cartridge_Notice_Two"),
        nullptr, nullptr },
    { "resetToner2.png",
        QT_TRANSLATE_NOOP("TonerResetBox", "ResStr_Replace_Cartridge_Notice_Three"), "2", "3" },
    { "resetToner3.png", QT_TRANSLATE_NOOP("TonerResetBox", "ResStr_Replace_Cartridge_Notice_Four"),
        nullptr, nullptr },
    { "resetToner4.png", QT_TRANSLATE_NOOP("TonerResetBox", "ResStr_Cartridge_Reset_Detection"),
        "5", "2" },
};

// The first placeholder decides for both: a row that sets it must set the second too. For the row
// with "2" and "3", %1 becomes 2 and %2 becomes 3.
QString stepText(const GuideStep &step)
{
    QString text = QCoreApplication::translate("TonerResetBox", step.key);
    if (step.first)
        text = text.arg(QLatin1String(step.first), QLatin1String(step.second));
    return text;
}

} // namespace

// The locale supplies only the language tag and the text direction. The words come from the
// translator, so the caller must install the matching one first.
HelpPageText HelpPageText::of(const HelpTopic &topic, const QLocale &locale)
{
    HelpPageText page;
    page.languageTag = locale.bcp47Name();
    page.rightToLeft = locale.textDirection() == Qt::RightToLeft;
    for (const int status : topic.statuses) {
        Status shown { StatusPaser::getErrorStr(status, 0),
            StatusPaser::getErrorDetail(status, 0) };
        if (shown.text.isEmpty())
            continue;
        // A detail that only repeats the status is cleared before the duplicate check, so that
        // entries are compared in their final form.
        if (shown.detail == shown.text)
            shown.detail.clear();
        // Several codes share a text (two kinds of internal jam, say).
        if (!page.statuses.contains(shown))
            page.statuses.append(shown);
    }
    if (topic.general || page.statuses.isEmpty())
        page.title = StatusPaser::getSimpleStatusStr(UIStruct::Status_Error);
    else
        page.title = page.statuses.first().text;
    if (topic.cartridgeGuide) {
        for (const GuideStep &step : cartridgeGuide)
            page.steps.append({ QLatin1String(step.picture), stepText(step) });
    }
    return page;
}

QStringList HelpPageText::guidePictures()
{
    QStringList pictures;
    for (const GuideStep &step : cartridgeGuide)
        pictures.append(QLatin1String(step.picture));
    return pictures;
}

// The language tag and direction are left out of the comparison on purpose.
bool HelpPageText::sameWords(const HelpPageText &other) const
{
    return title == other.title && statuses == other.statuses && steps == other.steps;
}
