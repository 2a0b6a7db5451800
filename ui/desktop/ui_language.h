#pragma once

#include "day/translated.h"

#include <QRect>
#include <QString>

class QAbstractButton;
class QCoreApplication;
class QWidget;

namespace pagewren {

// The language the windows speak: the first of the desktop's languages
// (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG, as QLocale::system() reads
// them) that is English or has a translation of ours. English needs none.
// Installs our translation and Qt's own (qtbase_xx from Debian's
// qt6-translations-l10n, where installed) into the application, and sets
// the layout direction of a right-to-left language. Call before the first
// window is made. Returns the language's name ("de", "pt_BR"), or "en".
QString installTranslations(QCoreApplication& application);

// The same for one named language ("de", "pt_BR", "en"), for tests.
QString installTranslations(QCoreApplication& application, const QStringList& uiLanguages);

// Removes what installTranslations installed and goes back to English,
// left to right, with the system's locale (tests switch languages).
void removeTranslations(QCoreApplication& application);

// Places a child at its designed left-to-right rectangle, mirrored inside
// its parent under a right-to-left layout direction. The windows place
// their parts by absolute geometry, which Qt's layouts would otherwise mirror.
void place(QWidget& child, const QRect& leftToRight);

// The width a button's caption needs, its margins and frame included.
int captionWidth(const QAbstractButton& button);

// The designed width of a button, or the width its caption needs where a
// translation is longer: a caption is never cut off.
int fittedWidth(const QAbstractButton& button, int designed);

} // namespace pagewren
