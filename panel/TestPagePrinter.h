#pragma once

#include <QString>

// Prints a model's test page: its picture from the resources, through CUPS,
// on the queue of the current printer. The picture is written as a private
// copy for CUPS to read (never under a fixed name in /tmp, where another
// user could have put a link or a file of his own) and removed as soon as
// CUPS has it.
class TestPagePrinter
{
public:
    struct Picture
    {
        const char *resource;
        const char *name; // the copy's name, before its unique part
    };
    // The model family's picture, tried in order: "NORVEL Tessiro M3",
    // "NORVEL Tessiro M7", "NORVEL RK40A-GVT", then the standard one
    // (also with no model).
    static Picture pictureFor(const QString &model);

    // The copy goes into `folder` (the private scan folder); with none, a
    // private temporary file in the temporary folder.
    explicit TestPagePrinter(QString folder = QString());

    // Prints the picture of `model` on the queue named `printer`, with the
    // queue's own options. 0 in every case: a missing queue, a picture that
    // cannot be written or a job CUPS refuses is logged with CUPS's text.
    // `reason`, when given, is left empty once CUPS has taken the job and
    // otherwise says why the page was not sent (CUPS's own words where CUPS
    // refused it), for the user to read.
    int print(const QString &printer, const QString &model, QString *reason = nullptr) const;

private:
    QString m_folder;
};
