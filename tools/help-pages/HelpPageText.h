#pragma once

#include "HelpTopics.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>

// One language's text of a help page, from the panel's own translated texts
// as they stand under the translator installed now: what each status means
// in the words the panel shows for it, and what to do.
struct HelpPageText
{
    struct Status
    {
        QString text; // the status line of the main screen
        QString detail; // the longer text, where it says more
        bool operator==(const Status &other) const
        {
            return text == other.text && detail == other.detail;
        }
    };
    struct Step
    {
        QString picture; // file name among the guide pictures
        QString text;
        bool operator==(const Step &other) const
        {
            return picture == other.picture && text == other.text;
        }
    };

    QString languageTag; // BCP 47, for the page's lang
    bool rightToLeft = false;
    QString title;
    QVector<Status> statuses;
    QVector<Step> steps;

    static HelpPageText of(const HelpTopic &topic, const QLocale &locale);
    // The file names of every guide picture a page can show.
    static QStringList guidePictures();

    // The same words, whatever locale they were written for.
    bool sameWords(const HelpPageText &other) const;
};
