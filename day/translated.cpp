#include "day/translated.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <array>

namespace pagewren {

namespace {

// Every text storage/ and the layers above it throw, whole or with a path
// or a number in place of %1. Listed with QT_TRANSLATE_NOOP so that lupdate
// offers each one to the translators.
constexpr std::array kKnownTexts{
    QT_TRANSLATE_NOOP("StorageError", "File not found"),
    QT_TRANSLATE_NOOP("StorageError", "Invalid filename"),
    QT_TRANSLATE_NOOP("StorageError", "Access denied"),
    QT_TRANSLATE_NOOP("StorageError", "Disk Full"),
    QT_TRANSLATE_NOOP("StorageError", "Unknown Run-Time error : %1"),
    QT_TRANSLATE_NOOP("StorageError", "Some folders of the diary could not be read"),
    QT_TRANSLATE_NOOP("StorageError", "Access denied (a folder of %1 could not be read)"),
    QT_TRANSLATE_NOOP("StorageError", "Moved, but the old copy could not be removed (%1)"),
    QT_TRANSLATE_NOOP("StorageError", "Unable to open file \"%1\""),
    QT_TRANSLATE_NOOP("StorageError", "Stream is not an Icon type"),
    QT_TRANSLATE_NOOP("StorageError", "Unknown error"),
    // The save's confirmations, with the entry's file name for %1.
    QT_TRANSLATE_NOOP("StorageError", "%1 saved"),
    QT_TRANSLATE_NOOP("StorageError", "%1 saved; its earlier text could not be kept as a version"),
};

QString translated(const char* text)
{
    return QCoreApplication::translate("StorageError", text);
}

// The text with its %1 filled in, when `english` is `pattern` around one
// variable part; empty otherwise.
QString matched(const QString& english, const char* pattern)
{
    const QString source = QString::fromUtf8(pattern);
    const qsizetype at = source.indexOf(QStringLiteral("%1"));
    if (at < 0)
        return english == source ? translated(pattern) : QString();
    const QString head = source.left(at);
    const QString tail = source.mid(at + 2);
    if (english.size() < head.size() + tail.size() || !english.startsWith(head) ||
        !english.endsWith(tail))
        return {};
    return translated(pattern).arg(
        english.mid(head.size(), english.size() - head.size() - tail.size()));
}

QString& chosenLanguage()
{
    static QString language = QStringLiteral("en");
    return language;
}

} // namespace

void setUiLanguage(const QString& language)
{
    chosenLanguage() = language;
}

QString uiLanguage()
{
    return chosenLanguage();
}

QLocale uiLocale()
{
    // English as it always read, whatever English the locale is: en_GB's
    // CLDR names September "Sept", the texts have always said "Sep".
    if (chosenLanguage() == QStringLiteral("en"))
        return QLocale::c();
    return QLocale();
}

QString errorText(const std::string& english)
{
    const QString text = QString::fromStdString(english);
    // Whole texts first, then those with a variable part.
    for (const char* known : kKnownTexts) {
        if (text == QString::fromUtf8(known))
            return translated(known);
    }
    for (const char* known : kKnownTexts) {
        if (QString filled = matched(text, known); !filled.isEmpty())
            return filled;
    }
    // "<a known text> (<a path>)", as a folder move reports a file.
    static const QRegularExpression withPath(QStringLiteral("^(.*) \\((.*)\\)$"),
                                             QRegularExpression::DotMatchesEverythingOption);
    if (const auto parts = withPath.match(text); parts.hasMatch()) {
        for (const char* known : kKnownTexts) {
            if (parts.captured(1) == QString::fromUtf8(known) ||
                parts.captured(1).startsWith(QStringLiteral("Unknown Run-Time error : ")))
                return errorText(parts.captured(1).toStdString()) + QStringLiteral(" (") +
                       parts.captured(2) + QLatin1Char(')');
        }
    }
    return text;
}

} // namespace pagewren
