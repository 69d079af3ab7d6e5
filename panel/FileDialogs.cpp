#include "FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>

FileDialogs FileDialogs::modal()
{
    FileDialogs dialogs;
    dialogs.saveFile = [](const QString &title, const QString &start, const QString &filter) {
        QFileDialog dialog(nullptr, title, start, filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without the start name's suffix gets it here, so that
        // the question before replacing a file is asked for the file that
        // will be written.
        dialog.setDefaultSuffix(QFileInfo(start).suffix());
        dialog.selectFile(start);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };
    dialogs.directory = [](const QString &title, const QString &start) {
        return QFileDialog::getExistingDirectory(
            nullptr, title, start, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    };
    return dialogs;
}
