#pragma once

#include <QString>

// The local help pages: HTML files installed beside the program in "FAQ",
// one per language and document,
//
//   <program dir>/FAQ/<language>/<locale><document>/<locale><document>.htm
//
// for example FAQ/de/de_de15847317/de_de15847317.htm for a cover left open
// on a German system in Germany. The build writes a page for every path
// this names under a locale the panel has texts for (tools/help-pages) and
// installs them beside the program.
namespace HelpPages {

// The model whose pages are numbered apart ("contains", case-sensitive).
extern const char *const gvtModel;

// The language and locale parts of a locale name such as "de_DE": "de" and
// "de_de". Chinese of the mainland and every name holding "en" read the
// pages of the mainland ("cn" and "zh-cn").
void localeParts(const QString &localeName, QString *language, QString *locale);

// The eight-digit document of a printer status code for the language part,
// on that model or another. Codes without a page of their own name the
// general page, on every model.
QString documentNumber(int status, const QString &language, bool gvt);

// The page's file:// URL.
QString url(const QString &programDir, const QString &localeName, int status, const QString &model);

// The URL of the page a "View details" link opens: url()'s, unless no such
// page was installed while the English one was. A locale the panel has no
// texts of its own for is shown in English, and its link then opens the
// English page instead of leading nowhere.
QString shownUrl(
    const QString &programDir, const QString &localeName, int status, const QString &model);

} // namespace HelpPages
