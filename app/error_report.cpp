/*
 * Turns an error message into a modal question and acts on the answer: report() asks through
 * askIgnore_, and a false result calls endProcess_, while true simply returns to the caller.
 */
#include "app/error_report.h"

#include "day/translated.h"

#include <QCoreApplication>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>

namespace pagewren {

void exitProcess()
{
    // _Exit leaves stdio buffers unflushed, so output still waiting in them would be lost without
    // this.
    std::fflush(nullptr);
    // _Exit rather than exit: the report may be answered deep inside a
    // handler, and no destructor of a half-finished window may run after it.
    std::_Exit(0);
}

QString errorReportText(const std::string& message)
{
    QString text = pagewren::errorText(message);
    // Checked on the text errorText returns: "Disk full" gains a period, "Disk full." stays as it
    // is.
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text + QStringLiteral("\n\n") +
           QCoreApplication::translate("ErrorReport",
                                       "Press OK to ignore and risk data corruption.\n"
                                       "Press Cancel to kill the program.");
}

std::unique_ptr<QMessageBox> makeErrorBox(const std::string& message)
{
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::Critical, QCoreApplication::applicationName(), errorReportText(message),
        QMessageBox::Ok | QMessageBox::Cancel);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Cancel);
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

MessageBoxErrorReport::MessageBoxErrorReport(std::function<bool(const std::string&)> askIgnore,
                                             std::function<void()> endProcess)
    : askIgnore_(std::move(askIgnore)), endProcess_(std::move(endProcess))
{
    // Filling in empty functions here lets report() call both unchecked; calling an empty
    // std::function throws.
    if (!askIgnore_) {
        askIgnore_ = [](const std::string& message) {
            const auto box = makeErrorBox(message);
            // exec() runs a nested event loop, so other events are still handled while the
            // question is open.
            return box->exec() == QMessageBox::Ok;
        };
    }
    if (!endProcess_)
        endProcess_ = [] { exitProcess(); };
}

void MessageBoxErrorReport::report(const std::string& message)
{
    if (!askIgnore_(message))
        endProcess_();
}

} // namespace pagewren
