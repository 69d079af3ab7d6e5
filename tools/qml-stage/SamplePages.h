#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>

// Scanned pages for the screens without a scanner: each call writes a page
// file and its "prvw_" preview into a folder of its own, as a scan leaves
// them, and returns what the bridge reports for a finished page.
class SamplePages : public QObject
{
    Q_OBJECT

public:
    explicit SamplePages(QObject *parent = nullptr);

    // The CMD_Scan update of page `number` (from 1) as JSON: progress,
    // page, width, height, is_duplex, filename (the page file), filename2
    // (its copy in the user's folder).
    Q_INVOKABLE QString page(int number);
    // The folder the pages are written to.
    Q_INVOKABLE QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};
