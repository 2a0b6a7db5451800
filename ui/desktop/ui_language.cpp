#include "ui/desktop/ui_language.h"

#include "day/translated.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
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
    QLocale chosenLocale = QLocale::c();
    Qt::LayoutDirection direction = Qt::LeftToRight;
    for (const QString& uiLanguage : uiLanguages) {
        const QLocale locale(uiLanguage);
        if (locale.language() == QLocale::C)
            continue;
        if (locale.language() == QLocale::English)
            break;
        bool found = false;
        for (const QString& name : candidates(uiLanguage)) {
            // Exactly this name: QTranslator itself would also take "pt" for
            // "pt_PT", and the name it answers would not be the one loaded.
            const QString file = QStringLiteral(":/i18n/pagewren_%1.qm").arg(name);
            auto translator = std::make_unique<QTranslator>();
            if (QFile::exists(file) && translator->load(file)) {
                application.installTranslator(translator.get());
                ours() = std::move(translator);
                chosen = name;
                chosenLocale = locale;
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
    // and the calendar's names and first day with them. The system's locale
    // takes its month names from LC_TIME: where that speaks another language
    // (LANGUAGE=de beside LANG=C.UTF-8) the chosen language's locale does.
    setUiLanguage(chosen);
    if (chosen != QStringLiteral("en") &&
        QLocale::system().standaloneMonthName(10) != chosenLocale.standaloneMonthName(10))
        QLocale::setDefault(chosenLocale);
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

int captionWidth(const QAbstractButton& button)
{
    QString caption = button.text();
    caption.remove(QLatin1Char('&'));
    // The caption and the button's margins and frame on both sides.
    const QStyle* style = button.style();
    return button.fontMetrics().horizontalAdvance(caption) +
           2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button) +
                style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button));
}

int fittedWidth(const QAbstractButton& button, int designed)
{
    return std::max(designed, captionWidth(button));
}

void place(QWidget& child, const QRect& leftToRight)
{
    const QWidget* parent = child.parentWidget();
    if (parent == nullptr || parent->layoutDirection() == Qt::LeftToRight) {
        child.setGeometry(leftToRight);
        return;
    }
    child.setGeometry(QStyle::visualRect(Qt::RightToLeft, parent->rect(), leftToRight));
}

} // namespace pagewren
