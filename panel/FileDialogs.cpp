#include "FileDialogs.h"

#include <QFileDialog>

FileDialogs FileDialogs::modal()
{
    FileDialogs dialogs;
    dialogs.saveFile = [](const QString &title, const QString &start, const QString &filter) {
        return QFileDialog::getSaveFileName(nullptr, title, start, filter);
    };
    dialogs.directory = [](const QString &title, const QString &start) {
        return QFileDialog::getExistingDirectory(
            nullptr, title, start, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    };
    return dialogs;
}
