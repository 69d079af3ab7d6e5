#include "OpenedUrls.h"

#include <QDesktopServices>

namespace {
// The schemes the screens open: web pages, local help pages and folders.
const char *const kSchemes[] = { "http", "https", "file" };
} // namespace

OpenedUrls::OpenedUrls(QObject *parent)
    : QObject(parent)
{
    for (const char *scheme : kSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "openUrl");
}

OpenedUrls::~OpenedUrls()
{
    for (const char *scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}
