#pragma once

#include <QTranslator>

// English wording for the keys the dialogs and popups show, so a screenshot
// taken without the translation files reads like the panel rather than a
// row of keys. Looks only at the key, whatever the context.
class SampleTexts : public QTranslator
{
    Q_OBJECT

public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText,
        const char *disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }
};
