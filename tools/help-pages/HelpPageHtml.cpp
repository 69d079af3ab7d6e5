/*
 * Builds a complete help page as one UTF-8 HTML string from texts that are already translated.
 * page() turns each language's text into a section, collects the distinct titles for the head and
 * wraps both in the document frame. Text from the caller passes through escaped() at the point
 * where it enters the markup, so finished sections are inserted as they are.
 */
#include "HelpPageHtml.h"

#include <QStringList>

namespace {

const char *const style = "body{font-family:sans-serif;line-height:1.5;color:#222;"
                          "max-width:46em;margin:2em auto;padding:0 1em}"
                          "h1{font-size:1.5em}h2{font-size:1.15em;margin:1.2em 0 .2em}"
                          "p{margin:.2em 0}"
                          "section+section{border-top:1px solid #ccc;margin-top:2em}"
                          "ol.guide{list-style:none;padding:0}"
                          "ol.guide li{margin:1.5em 0}"
                          "ol.guide img{display:block;max-width:100%;margin-bottom:.5em}";

// Double quotes are converted as well as angle brackets and ampersands, so the result also fits
// inside the double-quoted attributes used below.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString directionOf(const HelpPageText &text)
{
    return text.rightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
}

QString section(const HelpPageText &text, const QString &picturePath)
{
    // All values go into a single arg() call, which replaces the markers in one pass. With chained
    // calls, a title containing "%1" would itself be taken for a marker.
    QString html = QStringLiteral("<section lang=\"%1\" dir=\"%2\">\n<h1>%3</h1>\n")
                       .arg(escaped(text.languageTag), directionOf(text), escaped(text.title));
    for (const HelpPageText::Status &status : text.statuses) {
        // The status that gives the page its title is not repeated.
        if (status.text != text.title)
            html += QStringLiteral("<h2>%1</h2>\n").arg(escaped(status.text));
        if (!status.detail.isEmpty())
            html += QStringLiteral("<p>%1</p>\n").arg(escaped(status.detail));
    }
    if (!text.steps.isEmpty()) {
        html += QStringLiteral("<ol class=\"guide\">\n");
        const int count = text.steps.size();
        for (int i = 0; i < count; ++i) {
            const HelpPageText::Step &step = text.steps.at(i);
            // The step's number, as the guide on the screen shows it.
            html += QStringLiteral("<li><img src=\"%1/%2\" alt=\"%3/%4\"><p>%5</p></li>\n")
                        .arg(escaped(picturePath), escaped(step.picture), QString::number(i + 1),
                            QString::number(count), escaped(step.text));
        }
        html += QStringLiteral("</ol>\n");
    }
    return html + QStringLiteral("</section>\n");
}

} // namespace

namespace HelpPageHtml {

QByteArray page(const QVector<HelpPageText> &languages, const QString &picturePath)
{
    // An empty list gives an empty array, not an empty page; the check must come before first()
    // below, which needs an element.
    if (languages.isEmpty())
        return QByteArray();
    // The first language sets the lang and direction of the whole document, so the order of the
    // list matters; each section then states its own.
    const HelpPageText &first = languages.first();
    QStringList titles;
    QString sections;
    for (const HelpPageText &text : languages) {
        // English of the US and of Britain differ in a few words, not here.
        if (!titles.contains(text.title))
            titles.append(text.title);
        sections += section(text, picturePath);
    }
    const QString html
        = QStringLiteral("<!DOCTYPE html>\n<html lang=\"%1\" dir=\"%2\">\n<head>\n"
                         "<meta charset=\"utf-8\">\n<title>%3</title>\n"
                         "<style>%4</style>\n</head>\n<body>\n%5</body>\n</html>\n")
              .arg(escaped(first.languageTag), directionOf(first),
                  escaped(titles.join(QStringLiteral(" / "))), QLatin1String(style), sections);
    return html.toUtf8();
}

} // namespace HelpPageHtml
