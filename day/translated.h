#pragma once

#include <QLocale>
#include <QString>

#include <string>

namespace pagewren {

// The storage layer has no Qt: its error texts ("Disk Full", "Unknown
// Run-Time error : 005", "Access denied (/path)", ...) are English. This
// gives the one the user reads, in the context "StorageError" of the
// translations keyed on the English text; under English, or for a text
// it does not know, the text comes back byte for byte.
QString errorText(const std::string& english);

// The language the windows speak ("en", "de", "pt_BR"), as the start-up
// chose it (ui/ui_language.h); "en" until then.
void setUiLanguage(const QString& language);
QString uiLanguage();

// The locale for dates and day names in the windows' texts: the default
// locale, which the start-up aligns with a translated language; under
// English the C locale, whose names the texts have always used.
QLocale uiLocale();

} // namespace pagewren
