#include "HelpPages.h"

#include "UIStruct.h"

#include <QFileInfo>
#include <QUrl>

namespace HelpPages {

const char *const gvtModel = "NORVEL RK40A-GVT";

void localeParts(const QString &localeName, QString *language, QString *locale)
{
    const QString name = localeName.toLower();
    if (name == QLatin1String("zh_cn") || name.contains(QLatin1String("en"))) {
        *locale = QStringLiteral("zh-cn");
        *language = locale->right(2);
        return;
    }
    *locale = name;
    *language = name.left(2);
}

QString documentNumber(int status, const QString &language, bool gvt)
{
    // The standard models' document and the GVT model's.
    const auto pick = [gvt](const char *standard, const char *gvtPage) {
        return QString::fromLatin1(gvt ? gvtPage : standard);
    };
    switch (status) {
    case UIStruct::TonerEnd1:
    case UIStruct::TonerEnd2:
    case UIStruct::TonerNearEnd:
    case UIStruct::NoTonerCartridge:
        return pick("15843395", "15926837");
    case UIStruct::OPCNearEnd:
    case UIStruct::OPCEnd:
        if (language == QLatin1String("cn") || language == QLatin1String("zh")
            || language == QLatin1String("en") || language == QLatin1String("bh"))
            return pick("15847320", "15926830");
        return QStringLiteral("15843389");
    case UIStruct::PaperNotReachDuplexEntrySensor:
    case UIStruct::DuplexTrayNoFeedJam:
    case UIStruct::NofeedJam:
    case 195:
        return pick("15847321", "15925900");
    case UIStruct::InitializeJam:
    case UIStruct::JamAtRegistStayOn:
    case UIStruct::JamAtExitNotReach:
    case UIStruct::JamAtExitStayOn:
        return pick("15845539", "15926828");
    case UIStruct::CoverOpen:
        return pick("15847317", "15925899");
    case UIStruct::OverHeat:
    case UIStruct::MotorThermistorError:
        return QStringLiteral("15847739");
    case UIStruct::JoinerThermistorError:
    case UIStruct::JoinerReloadError:
    case UIStruct::HighTemperatureErrorSoft:
    case UIStruct::HighTemperatureErrorHard:
    case UIStruct::JoinerFullHeaterError:
    case UIStruct::Joiner3timesJamError:
        return pick("15847323", "15926829");
    // The GVT model has no pages of its own for the rest: it shows the
    // general ones rather than a path without a document.
    case UIStruct::NetWirelessDongleCfgFail:
        return QStringLiteral("15849774");
    default:
        return QStringLiteral("15849164");
    }
}

QString url(const QString &programDir, const QString &localeName, int status, const QString &model)
{
    QString language, locale;
    localeParts(localeName, &language, &locale);
    const QString document
        = documentNumber(status, language, model.contains(QLatin1String(gvtModel)));
    const QString path = QStringLiteral("%2/%3/%4/%5%6/%7%8%9")
                             .arg(programDir, QStringLiteral("FAQ"), language, locale, document,
                                 locale, document, QStringLiteral(".htm"));
    // Encoded, so that a program folder with a space or a '#' in its name
    // still names the file.
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

QString shownUrl(
    const QString &programDir, const QString &localeName, int status, const QString &model)
{
    QString named = url(programDir, localeName, status, model);
    if (QFileInfo(QUrl(named).toLocalFile()).isFile())
        return named;
    // Every locale name holding "en" reads the page that carries English.
    const QString english = url(programDir, QStringLiteral("en"), status, model);
    return QFileInfo(QUrl(english).toLocalFile()).isFile() ? english : named;
}

} // namespace HelpPages
