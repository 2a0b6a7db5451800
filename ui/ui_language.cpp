/*
 * Goes through the user's languages in order of preference, settles on the first one it can serve,
 * and sets the program's texts, Qt's own texts, the default locale and the layout direction to
 * suit. An installation first undoes the one before it, so languages can be switched repeatedly
 * without translators piling up. The application only points at the installed translators; two
 * function-level statics own them. The helpers at the end fit and mirror widgets that are placed
 * by fixed coordinates.
 */
#include "ui/ui_language.h"

#include "day/translated.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyle>
#include <QTranslator>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace pagewren {

namespace {

// Owned here, installed in the application; at most one of each.
std::unique_ptr<QTranslator>& ours()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

std::unique_ptr<QTranslator>& qts()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

// "pt-BR" (as QLocale::uiLanguages() spells it) to "pt_BR", then to "pt".
QStringList candidates(const QString& uiLanguage)
{
    QString name = uiLanguage;
    name.replace(QLatin1Char('-'), QLatin1Char('_'));
    QStringList names{name};
    // The cut is at the first underscore, so "zh-Hant-TW" gives "zh_Hant_TW" and then "zh". A
    // plain "de" gives one name.
    const qsizetype cut = name.indexOf(QLatin1Char('_'));
    if (cut > 0)
        names.append(name.left(cut));
    return names;
}

} // namespace

QString installTranslations(QCoreApplication& application, const QStringList& uiLanguages)
{
    removeTranslations(application);
    QString chosen = QStringLiteral("en");
    Qt::LayoutDirection direction = Qt::LeftToRight;
    for (const QString& uiLanguage : uiLanguages) {
        const QLocale locale(uiLanguage);
        // QLocale turns a name it doesn't know into the C locale; such an entry is passed over in
        // favour of the next preference.
        if (locale.language() == QLocale::C)
            continue;
        // The built-in texts are English, so the search ends here: with "en-US" before "de", the
        // German translation is not loaded.
        if (locale.language() == QLocale::English)
            break;
        bool found = false;
        for (const QString& name : candidates(uiLanguage)) {
            auto translator = std::make_unique<QTranslator>();
            if (translator->load(QStringLiteral("pagewren_") + name, QStringLiteral(":/i18n"))) {
                application.installTranslator(translator.get());
                // Moving the pointer leaves the translator at the same address, so the one just
                // registered stays valid.
                ours() = std::move(translator);
                chosen = name;
                found = true;
                break;
            }
        }
        // A right-to-left language mirrors the windows even without a
        // translation of ours: the texts stay English, the places follow.
        if (locale.textDirection() == Qt::RightToLeft) {
            direction = Qt::RightToLeft;
            found = true;
        }
        // A right-to-left language without our translation gets here too: Qt's texts may then be
        // in that language while `chosen` stays "en".
        if (found) {
            auto qt = std::make_unique<QTranslator>();
            for (const QString& name : candidates(uiLanguage)) {
                if (qt->load(QStringLiteral("qtbase_") + name,
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
                    application.installTranslator(qt.get());
                    qts() = std::move(qt);
                    break;
                }
            }
            break;
        }
    }
    // Dates and day names follow the language of the texts they stand in,
    // and the calendar's names and first day with them.
    setUiLanguage(chosen);
    // Only the languages are compared, which keeps the user's regional formats: a system set to
    // de_AT with "de" chosen stays de_AT.
    if (chosen != QStringLiteral("en") && QLocale().language() != QLocale(chosen).language())
        QLocale::setDefault(QLocale(chosen));
    // A plain QCoreApplication has no windows and so no layout direction to set.
    if (qobject_cast<QGuiApplication*>(&application))
        QGuiApplication::setLayoutDirection(direction);
    return chosen;
}

QString installTranslations(QCoreApplication& application)
{
    return installTranslations(application, QLocale::system().uiLanguages());
}

void removeTranslations(QCoreApplication& application)
{
    for (auto* translator : {&ours(), &qts()}) {
        if (*translator) {
            QCoreApplication::removeTranslator(translator->get());
            translator->reset();
        }
    }
    setUiLanguage(QStringLiteral("en"));
    QLocale::setDefault(QLocale::system());
    if (qobject_cast<QGuiApplication*>(&application))
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

int fittedWidth(const QWidget& widget, int designed)
{
    // A longer translation widens the control; a shorter one keeps the designed width.
    return std::max(designed, widget.sizeHint().width());
}

void place(QWidget& child, const QRect& leftToRight)
{
    const QWidget* parent = child.parentWidget();
    if (parent == nullptr || child.layoutDirection() == Qt::LeftToRight) {
        child.setGeometry(leftToRight);
        return;
    }
    // Mirrors within the parent's present width, so the parent needs its final size first. In a
    // parent 400 wide, x 16 with width 100 becomes x 284.
    child.setGeometry(QStyle::visualRect(Qt::RightToLeft, parent->rect(), leftToRight));
}

} // namespace pagewren
