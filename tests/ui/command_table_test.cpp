// The command table: its keys run exactly their command, and the keys tables
// of the README and the man page say what the table holds.
#include "ui/command_table.h"

#include <QAction>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using pagewren::Command;
using pagewren::commandRows;
using pagewren::CommandTable;

// A key as the docs spell it: "Alt+Page Up" where Qt says "Alt+PgUp".
QString docsKeyName(QKeyCombination key)
{
    return QKeySequence(key)
        .toString(QKeySequence::PortableText)
        .replace(QStringLiteral("PgUp"), QStringLiteral("Page Up"))
        .replace(QStringLiteral("PgDown"), QStringLiteral("Page Down"));
}

std::vector<std::string> utf8(const QStringList& lines)
{
    std::vector<std::string> converted;
    for (const QString& line : lines)
        converted.push_back(line.toStdString());
    return converted;
}

// The keys of each row that has some, joined as the docs list them.
QStringList tableKeyLines()
{
    QStringList lines;
    for (const auto& row : commandRows()) {
        QStringList keys;
        for (QKeyCombination key : row.keys) {
            if (key != QKeyCombination())
                keys << docsKeyName(key);
        }
        if (!keys.isEmpty())
            lines << keys.join(QStringLiteral(", "));
    }
    return lines;
}

QString sourceFile(const char* name)
{
    QFile file(QStringLiteral(PAGEWREN_SOURCE_DIR "/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

// The text between a heading line and the next heading of the same kind.
QString section(const QString& text, const QString& heading, const QString& nextHeadingStart)
{
    const qsizetype start = text.indexOf(heading);
    EXPECT_GE(start, 0) << heading.toStdString();
    const qsizetype end = text.indexOf(nextHeadingStart, start + heading.size());
    return text.mid(start, end < 0 ? -1 : end - start);
}

TEST(CommandTableTest, ReadmeKeysTableIsTheTableInItsOrderWithItsWords)
{
    const QString keys =
        section(sourceFile("README.md"), QStringLiteral("\n## Keys\n"), QStringLiteral("\n## "));
    static const QRegularExpression rowPattern(QStringLiteral("^\\| ([^|]+) \\| ([^|]+) \\|$"),
                                               QRegularExpression::MultilineOption);
    QStringList documented;
    for (auto match = rowPattern.globalMatch(keys); match.hasNext();) {
        const auto row = match.next();
        if (row.captured(1) != QStringLiteral("keys")) // the heading row
            documented << row.captured(1) + QStringLiteral(" | ") + row.captured(2);
    }
    QStringList expected;
    const QStringList keyLines = tableKeyLines();
    for (const auto& row : commandRows()) {
        if (row.keys[0] != QKeyCombination())
            expected << keyLines[expected.size()] + QStringLiteral(" | ") +
                            QString::fromUtf8(row.help);
    }
    EXPECT_EQ(utf8(documented), utf8(expected));
}

TEST(CommandTableTest, ManPageListsEveryKeyOfTheTableAndNoOther)
{
    // The main window's keys, up to the paragraph after them.
    const QString keys = section(sourceFile("resources/pagewren.1.in"),
                                 QStringLiteral("\n.SH KEYS\n"), QStringLiteral("\n.PP\n"));
    // ".B Ctrl+S", '.BR Alt+Home ", " Ctrl+T', '.BR "Alt+Page Up" ", " "Alt+Page Down"'.
    static const QRegularExpression itemPattern(QStringLiteral("^\\.TP\\n\\.BR? (.+)$"),
                                                QRegularExpression::MultilineOption);
    static const QRegularExpression wordPattern(QStringLiteral("\"([^\"]*)\"|(\\S+)"));
    QStringList documented;
    for (auto item = itemPattern.globalMatch(keys); item.hasNext();) {
        QString line; // .BR's words are joined without space
        for (auto word = wordPattern.globalMatch(item.next().captured(1)); word.hasNext();) {
            const auto match = word.next();
            line += match.hasCaptured(1) ? match.captured(1) : match.captured(2);
        }
        documented << line;
    }
    // The man page pairs the day keys and the month keys on one line each.
    const QStringList table = tableKeyLines();
    QStringList expected;
    for (qsizetype i = 0; i < table.size(); ++i) {
        const bool pairsWithNext =
            table[i] == QStringLiteral("Alt+Left") || table[i] == QStringLiteral("Alt+Page Up");
        if (pairsWithNext && i + 1 < table.size()) {
            expected << table[i] + QStringLiteral(", ") + table[i + 1];
            ++i;
        } else {
            expected << table[i];
        }
    }
    documented.sort();
    expected.sort();
    EXPECT_EQ(utf8(documented), utf8(expected));
}

// Each key runs its command: with exactly its modifiers (the keypad's aside),
// never with one more, and a disabled command's key is still taken so that
// it types nothing.
TEST(CommandTableTest, EachKeyRunsItsCommandWithExactlyItsModifiers)
{
    CommandTable table(nullptr);
    QObject receiver;
    std::map<Command, int> runs;
    for (const auto& row : commandRows()) {
        QObject::connect(table.action(row.command), &QAction::triggered, &receiver,
                         [&runs, command = row.command] { ++runs[command]; });
    }
    for (const auto& row : commandRows()) {
        for (QKeyCombination key : row.keys) {
            if (key == QKeyCombination())
                continue;
            const std::string name = docsKeyName(key).toStdString();
            runs.clear();
            EXPECT_TRUE(table.runKey(key.key(), key.keyboardModifiers())) << name;
            EXPECT_TRUE(table.runKey(key.key(), key.keyboardModifiers() | Qt::KeypadModifier))
                << name;
            EXPECT_EQ(runs, (std::map<Command, int>{{row.command, 2}})) << name;
            runs.clear();
            for (Qt::KeyboardModifier extra :
                 {Qt::ShiftModifier, Qt::AltModifier, Qt::ControlModifier, Qt::MetaModifier}) {
                if (!(key.keyboardModifiers() & extra)) {
                    EXPECT_FALSE(table.runKey(key.key(), key.keyboardModifiers() | extra))
                        << name << " with one more modifier";
                }
            }
            EXPECT_FALSE(table.runKey(key.key(), Qt::NoModifier)) << name << " alone";
            EXPECT_TRUE(runs.empty()) << name;
        }
    }
    EXPECT_FALSE(table.runKey(Qt::Key_unknown, Qt::NoModifier));
    EXPECT_FALSE(table.runKey(0, Qt::NoModifier));
    EXPECT_FALSE(table.runKey(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier)) << "AltGr";

    table.action(Command::Save)->setEnabled(false);
    runs.clear();
    EXPECT_TRUE(table.runKey(Qt::Key_S, Qt::ControlModifier));
    EXPECT_TRUE(runs.empty());
}

} // namespace
