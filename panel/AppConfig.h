#pragma once

#include "files/FileLocker.h"

#include <QObject>
#include <QString>

class AppServer;

// Process-wide values of the panel, set up by AppConfig::initConfig and main.
// The program's directory: base of the help pages and of config/config.ini.
extern QString applicationDirPath;
// The panel's Unix socket: "$HOME/qnzelvop.domain".
extern QString g_home_domain_dir;
// This run's private folder for scanned pages; empty when it could not be
// made, and then scans fail.
extern QString g_tmp_scan_dir;
// Holds the per-user single-instance lock.
extern FileLocker app_file_locker;
// The panel's socket server; null outside initConfig..exit_app.
extern AppServer *app_server;
// The support address of config/config.ini, once read.
extern QString constUrl;

// Single instance, temporary scan folder and socket server of the panel.
class AppConfig : public QObject
{
    Q_OBJECT

public:
    enum Result { Started = 0, AlreadyRunning = -1, NoHome = -2 };

    // Started when this process now owns the per-user lock, the scan folder
    // and the socket; AlreadyRunning when another panel holds the lock (it is
    // told "startexe"); NoHome when the user has no home folder. The scan
    // folders that killed runs of this user left in /tmp go first.
    static int initConfig();
    // Releases what initConfig took: the lock, the socket, the scan folder.
    static void exit_app();

    // The user's home: $HOME, or the password database's entry when HOME is
    // unset or empty; empty when neither gives one.
    static QByteArray homeDirectory();
};
