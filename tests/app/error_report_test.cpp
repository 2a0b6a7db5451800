// The top-level error report: its text, its box, and what each answer does.
#include "app/error_report.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

TEST(ErrorReportTest, MessageGetsOnePeriodAndTheTwoButtonLines)
{
    const QString lines =
        "\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.";
    // The period is added only where the message lacks one: "Access denied" gains it, the message
    // about a.txt keeps its own, and an empty message becomes a lone ".".
    const std::pair<std::string, QString> cases[] = {
        {"Access denied", "Access denied." + lines},
        {"Unable to open file \"a.txt\".", "Unable to open file \"a.txt\"." + lines},
        {"", "." + lines},
    };
    for (const auto& [message, expected] : cases)
        EXPECT_EQ(pagewren::errorReportText(message), expected) << message;
}

TEST(ErrorReportTest, BoxHasTheErrorIconOkAsDefaultAndTheProgramNameAsCaption)
{
    const auto box = pagewren::makeErrorBox("Disk Full");
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
    // Esc and closing the window count as this button, which is why both are expected to end the
    // process in the cases further down.
    EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Cancel));
    EXPECT_EQ(box->windowTitle(), QCoreApplication::applicationName());
    EXPECT_EQ(box->text(), pagewren::errorReportText("Disk Full"));
    EXPECT_TRUE(box->isModal());
}

// Answers the real box the way a user would, once it is up.
void answerWhenShown(const std::function<void(QMessageBox&)>& answer)
{
    // The timer fires only once an event loop runs, so the answer can be queued before the box
    // exists. If no message box is the active modal widget by then, the same answer is queued
    // again for the next turn of the loop.
    QTimer::singleShot(0, [answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return answerWhenShown(answer); // not up yet
        answer(*box);
    });
}

TEST(ErrorReportTest, OkGoesOnEverythingElseEndsTheProcess)
{
    struct Case {
        const char* answer;
        std::function<void(QMessageBox&)> act;
        bool ends;
    };
    const Case cases[] = {
        {"OK", [](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); }, false},
        {"Enter", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, false},
        {"Cancel", [](QMessageBox& box) { box.button(QMessageBox::Cancel)->click(); }, true},
        {"Esc", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, true},
        {"close", [](QMessageBox& box) { box.close(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        int ends = 0;
        // Counting calls instead of exiting keeps the test process alive, so the loop can go on to
        // the next case.
        pagewren::MessageBoxErrorReport report({}, [&ends] { ++ends; });
        // Must come before report(), which returns only once the box has been answered.
        answerWhenShown(c.act);
        report.report("Access denied");
        EXPECT_EQ(ends, c.ends ? 1 : 0);
    }
}

} // namespace
