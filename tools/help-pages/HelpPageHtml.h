#pragma once

#include "HelpPageText.h"

#include <QByteArray>
#include <QString>
#include <QVector>

namespace HelpPageHtml {

// A whole page, UTF-8: one section per language (the mainland Chinese
// folder serves English too), each with its own lang and direction. The
// guide pictures are linked under picturePath, relative to the page.
QByteArray page(const QVector<HelpPageText> &languages, const QString &picturePath);

} // namespace HelpPageHtml
