#pragma once

#include <QString>
#include <QVector>

// What one help page is about: the printer statuses that name its document
// and show the "View details" link (errors and warnings), on any model.
struct HelpTopic
{
    QString document;
    QVector<int> statuses; // lowest first
    // The page of every status without a page of its own.
    bool general = false;
    // The statuses that ask for a new cartridge: the page shows the steps of
    // the panel's replacement guide.
    bool cartridgeGuide = false;
};

namespace HelpTopics {

// Every document the panel can name for a language part of the help path
// (HelpPages::localeParts), for any status code on any model, in the order
// first named.
QVector<HelpTopic> forLanguage(const QString &language);

} // namespace HelpTopics
