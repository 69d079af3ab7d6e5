#pragma once

#include <QString>

#include <functional>

// The modal file dialogs the screens open through the bridge, apart so that
// a test can answer them instead of a user (a modal dialog would wait for
// one forever). Each returns the chosen path, "" when cancelled.
struct FileDialogs
{
    // Save a file: title, start name, filter.
    std::function<QString(const QString &, const QString &, const QString &)> saveFile;
    // Choose a folder: title, start folder.
    std::function<QString(const QString &, const QString &)> directory;

    // Qt's dialogs, without a parent window; the folder dialog shows
    // folders only and keeps symbolic links as they are named.
    static FileDialogs modal();
};
