#pragma once

class QLocale;
class QTranslator;

// Loads the panel's texts for a locale (main passes the system locale) from
// the translation files under ":/translations". Qt's lookup runs first: each
// UI language of the locale, written with "_", then shortened at its last "_"
// (de_DE finds vop.de, es_US vop.es_US, es_MX vop.es). Two shipped files carry
// names that no Qt locale produces, so they are tried next by language:
// British English (en_GB) finds vop.en_UK and Filipino (tl, which Qt reads as
// fil) finds vop.tl. A locale without a file of its own gets English (vop.en_US,
// after the debug line "load trans"). False when not even English loaded: the
// screens then show the bare keys.
bool loadTranslation(QTranslator &translator, const QLocale &locale);

// The same choice without the English fallback: false when the locale has no
// file of its own (the help pages are written for the locales that have one).
bool loadOwnTranslation(QTranslator &translator, const QLocale &locale);
