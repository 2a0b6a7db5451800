#include "ui/windows/main_window.h"

#include "day/day_date.h"
#include "ui/desktop/ui_language.h"

#include "ui/command_table.h"
#include "ui/desktop/app_icon.h"
#include "ui/desktop/tray_keeper.h"
#include "ui/desktop/window_centring.h"
#include "ui/desktop/window_roles.h"
#include "ui/desktop/window_state_keeper.h"
#include "ui/handler_guard.h"
#include "ui/widgets/color_table.h"
#include "ui/widgets/diary_calendar.h"
#include "ui/widgets/diary_editor.h"
#include "ui/widgets/writing_help.h"
#include "ui/windows/day_view.h"
#include "ui/windows/main_window_settings.h"
#include "ui/windows/versions_window.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTextCursor>

namespace {

// The date the calendar holds until start-up sets it to today.
const QDate kDesignedCalendarDate(2012, 8, 30);

} // namespace

TForm1::TForm1(pagewren::AppSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings)
{
    pagewren::announceWindowRoles();
    endProcess_ = [] { QCoreApplication::exit(0); };
    createControls();
    applyDesignedGeometry();
    commands_ = new pagewren::CommandTable(this);
    connectHandlers();
    createDayView();
    createWritingHelp();
    commands_->listIn(*Memo1);
}

// The day goes while the window is whole: QWidget's own destructor hides
// the window, and the day's reaction to that would reach into the parts of
// this window that are already gone.
TForm1::~TForm1()
{
    pagewren::guarded([this] { shownDay().keepSoon(); });
    delete day_;
    day_ = nullptr;
}

void TForm1::createControls()
{
    setWindowTitle(QStringLiteral("Pagewren"));
    // The icon is the application's, set once the window has painted.
    setAutoFillBackground(true);

    Calendar1 = new DiaryCalendar(this);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    Calendar1->setEntryFolderSource([this] { return settings_.DiaryFolder; });
    Calendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Whole day names do not fit the designed 197 pixels.
    Calendar1->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    setCalendarDate(kDesignedCalendarDate);
    // The calendar takes the focus only when clicked, never by Tab.
    Calendar1->setFocusPolicy(Qt::ClickFocus);
    for (QWidget* part : Calendar1->findChildren<QWidget*>()) {
        if (part->focusPolicy() & Qt::TabFocus)
            part->setFocusPolicy(static_cast<Qt::FocusPolicy>(part->focusPolicy() & ~Qt::TabFocus));
    }

    Memo1 = new DiaryEditor(this); // wraps long lines at its right edge
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab walks the window's tab order instead of typing a tab character.
    Memo1->setTabChangesFocus(true);

    Button3 = new QPushButton(tr("Save"), this);
    Button3->setObjectName(QStringLiteral("Button3"));

    Label1 = new QLabel(QStringLiteral("Label1"), this); // not translated: hidden until a save
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont labelFont = Label1->font();
    labelFont.setPixelSize(12);
    Label1->setFont(labelFont);
    Label1->hide();

    Button2 = new QPushButton(QStringLiteral("."), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setToolTip(tr("minimize to systemtray"));

    Button1 = new QPushButton(QStringLiteral("?"), this);
    Button1->setObjectName(QStringLiteral("Button1"));

    // What a screen reader says for the controls whose captions say nothing.
    Memo1->setAccessibleName(tr("Diary entry"));
    Button2->setAccessibleName(tr("Hide to the notification area"));
    Button1->setAccessibleName(tr("Settings"));

    for (QPushButton* button : {Button1, Button2, Button3}) {
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::StrongFocus);
    }
    // A click on "?" leaves the focus where it was (the editor, as a rule):
    // when the settings window closes, typing goes on in the diary instead of
    // reaching "?", where a space would open the settings again.
    Button1->setFocusPolicy(Qt::TabFocus);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Memo1);
    setTabOrder(Memo1, Button3);
    // Typing right after start writes into the diary: with the focus on the
    // first tab stop, "?", the first space would open the settings window and
    // the next keys would land in its colour list.
    Memo1->setFocus();

    pagewren_TrayIcon1 = new pagewren::TrayIcon(this);
    pagewren_TrayIcon1->setObjectName(QStringLiteral("pagewren_TrayIcon1"));
    pagewren_TrayIcon1->setToolTip(QStringLiteral("pagewren"));
    tray_ = new TrayKeeper(*this, *pagewren_TrayIcon1, this);
    tray_->setFindOpener([this] { openFind(); });
    windowState_ = new WindowStateKeeper(*this, settings_);

    // Last: the save confirmation's text colour follows the window colour.
    settingsTarget_ =
        std::make_unique<pagewren::MainWindowSettings>(*this, *Memo1, *Label1, settings_);
    settingsTarget_->setWindowColor(pagewren::kDesignedFormColor);
}

void TForm1::applyDesignedGeometry()
{
    resize(pagewren::kDesignedWindowWidth, pagewren::kDesignedWindowHeight);
    pagewren::centreEachShowFromHidden(*this, pagewren::CentredBox::ClientArea);
    // The designed places, mirrored under a right-to-left language; Save is
    // wider where its translated caption needs it.
    Label1->adjustSize();
    pagewren::place(*Calendar1, {488, 20, 197, 160});
    pagewren::place(*Memo1, {16, 20, 450, 300});
    pagewren::place(*Button3, {488, 200, pagewren::fittedWidth(*Button3, 75), 25});
    pagewren::place(*Label1, {QPoint(488, 232), Label1->size()});
    pagewren::place(*Button2, {488, 295, 40, 25});
    pagewren::place(*Button1, {645, 295, 40, 25});
}

void TForm1::connectHandlers()
{
    using pagewren::guarded;
    connect(Calendar1, &QCalendarWidget::selectionChanged, this,
            guarded(this, &TForm1::calendarSelectionChanged));
    connect(Calendar1, &DiaryCalendar::todayRequested, this, guarded(this, &TForm1::goToToday));
    connect(Memo1, &QPlainTextEdit::textChanged, this, guarded(this, &TForm1::Memo1Change));
    connect(Button1, &QPushButton::clicked, this, guarded(this, &TForm1::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guarded(this, &TForm1::Button2Click));
    connect(Button3, &QPushButton::clicked, this, guarded(this, &TForm1::Button3Click));
    connect(pagewren_TrayIcon1, &pagewren::TrayIcon::activated, this,
            guarded(this, &TForm1::trayIconActivated));
    bindCommands();

    // The shortcuts work from each of these, before the control sees the key.
    for (QWidget* control : {static_cast<QWidget*>(Memo1), static_cast<QWidget*>(Button1),
                             static_cast<QWidget*>(Button2), static_cast<QWidget*>(Button3),
                             static_cast<QWidget*>(Calendar1)})
        watchKeysOf(control);
}

void TForm1::createDayView()
{
    DayView::Parts parts;
    parts.window = this;
    parts.editor = Memo1;
    parts.calendar = Calendar1;
    parts.confirmation = Label1;
    parts.diaryFolder = [this] { return settings_.DiaryFolder; };
    parts.showDate = [this](const QDate& date) { setCalendarDate(date); };
    parts.saveButton = Button3;
    parts.textReplaced = [this] { writing_->updateWordCount(); };
    parts.commands = commands_;
    day_ = new DayView(std::move(parts), this);
}

pagewren::ShownDay& TForm1::shownDay()
{
    return day_->day();
}

// What each of the window's commands does; the day view binds its own two.
void TForm1::bindCommands()
{
    using pagewren::Command;
    const struct {
        Command command;
        void (TForm1::*handler)();
    } handlers[] = {
        {Command::Save, &TForm1::Button3Click},
        {Command::FindInAllEntries, &TForm1::openFind},
        {Command::Today, &TForm1::goToToday},
        {Command::PreviousDay, &TForm1::goToPreviousDay},
        {Command::NextDay, &TForm1::goToNextDay},
        {Command::PreviousMonth, &TForm1::goToPreviousMonth},
        {Command::NextMonth, &TForm1::goToNextMonth},
        {Command::EarlierVersions, &TForm1::EarlierVersionsClick},
        {Command::DeleteEntry, &TForm1::DeleteEntryClick},
        {Command::Export, &TForm1::openExportWindow},
        {Command::HideToTray, &TForm1::HideToTray},
    };
    for (const auto& [command, handler] : handlers)
        commands_->bind(command, this, handler);
}

void TForm1::watchKeysOf(QWidget* control)
{
    control->installEventFilter(this);
    // The calendar's keys arrive at its inner day table or year field.
    for (QWidget* part : control->findChildren<QWidget*>())
        part->installEventFilter(this);
}

void TForm1::setProcessExit(std::function<void()> endProcess)
{
    endProcess_ = std::move(endProcess);
}

TrayKeeper& TForm1::tray()
{
    return *tray_;
}

DayView& TForm1::dayView()
{
    return *day_;
}

// ---- start-up and shut-down ----

TForm1::StartDecision TForm1::FormCreate()
{
    settingsTarget_->readAtStart();
    // The editor takes its final size and font before the entry loads, so
    // that the text is laid out once, at the width it shows at: laid out at
    // the designed size when the window shows, it would be again for the
    // size the layout rule gives it right after.
    layOutIfSizeChanged();
    Memo1->ensurePolished();
    setCalendarDate(shownDay().today());
    // Marked first: the marks show even when today's entry cannot be read.
    Calendar1->refreshEntryMarks();
    Calendar1Change();
    if (settings_.StartMode == pagewren::kStartMinimizedInTray)
        return StartDecision::StayInTray;
    settings_.StartMode = pagewren::kStartNormal;
    return StartDecision::ShowWindow;
}

void TForm1::FormClose()
{
    // Nothing is saved into the entry; the unsaved text stays as the day's
    // draft and comes back at the next start.
    shownDay().keepNow();
    pagewren::writeSettings(settings_);
    windowState_->writeState();
    endProcess_();
}

bool TForm1::closedMaximised() const
{
    return windowState_->closedMaximised();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The window never closes by itself: either the settings are written and
    // the process ends, or the write failed and the window stays.
    event->ignore();
    pagewren::guarded([this] { FormClose(); });
}

// ---- tray ----

void TForm1::showTrayIcon()
{
    // Decoded only now: when the window shows, after its first paint.
    tray_->showIcon(QString::fromLatin1(kTrayPictureFileName));
}

void TForm1::startInTray()
{
    tray_->startInTray();
}

void TForm1::HideToTray()
{
    tray_->hideWindow();
}

void TForm1::ShowFromTray()
{
    tray_->showWindow();
}

void TForm1::trayIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    // Only the left click; the other button opens the menu by itself.
    if (reason == QSystemTrayIcon::Trigger)
        pagewren_TrayIcon1Click();
}

void TForm1::pagewren_TrayIcon1Click()
{
    tray_->toggleWindow();
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    layOutIfSizeChanged();
}

// ---- layout ----

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A size set while hidden is laid out when the window shows.
    if (isVisible())
        layOutIfSizeChanged();
}

void TForm1::layOutIfSizeChanged()
{
    if (size() == laidOutSize_)
        return;
    laidOutSize_ = size();
    pagewren::guarded([this] { FormResize(); });
}

void TForm1::FormResize()
{
    const int w = width();
    const int h = height();
    // Every part from its left-to-right place, mirrored under a right-to-left
    // language: the editor keeps the left margin, the column the right one.
    pagewren::place(*Memo1, {16, 20, w - 300, h - 40});
    pagewren::place(*Calendar1, {QPoint(w - 270, 20), Calendar1->size()});
    pagewren::place(*Button1, {QPoint(w - 70, h - 45), Button1->size()});
    pagewren::place(*Button2, {QPoint(w - 270, h - 45), Button2->size()});
    pagewren::place(*Button3, {QPoint(w - 270, h - 144), Button3->size()});
    pagewren::place(*Label1, {QPoint(w - 270, h - 112), Label1->size()});
    // The record keeps the normal size; a maximised window's is not one.
    windowState_->resized();
}

// Collected from the lines' bytes the editor keeps (as loaded, or as encoded
// for the last draft): only the lines changed since are encoded.
std::string TForm1::text() const
{
    return Memo1->joinedText();
}

// ---- calendar ----

pagewren::EntryDate TForm1::entryDate() const
{
    return pagewren::toEntryDate(Calendar1->selectedDate());
}

void TForm1::setCalendarDate(const QDate& date)
{
    const QSignalBlocker quiet(Calendar1);
    Calendar1->setSelectedDate(date);
    calendarDate_ = Calendar1->selectedDate();
    if (day_)
        shownDay().setDayByCode(calendarDate_);
}

void TForm1::pickCalendarDate(const QDate& date)
{
    // The calendar's own signal runs the handler, as for a click.
    Calendar1->setSelectedDate(date);
}

void TForm1::calendarSelectionChanged()
{
    const QDate selected = Calendar1->selectedDate();
    if (selected == calendarDate_)
        return;
    calendarDate_ = selected;
    Calendar1Change();
}

// ---- handlers ----

void TForm1::Calendar1Change()
{
    // The day left keeps its unsaved text as a draft; the new day's draft,
    // if any, comes back instead of its file.
    shownDay().show(Calendar1->selectedDate());
}

void TForm1::Button1Click()
{
    emit settingsRequested();
}

void TForm1::diaryFolderChanged()
{
    Calendar1->refreshEntryMarks();
    shownDay().diaryFolderChanged();
}

void TForm1::diaryEntriesAboutToMove()
{
    shownDay().keepNow();
}

void TForm1::diaryEntriesMoved(const QString& from)
{
    Calendar1->refreshEntryMarks();
    shownDay().entriesMoved(from.toStdString());
}

void TForm1::EarlierVersionsClick()
{
    // Made when first asked for: start-up does not wait for a window that
    // most sessions never open.
    if (!versions_) {
        VersionsWindow::MainWindow mainWindow;
        mainWindow.diaryFolder = [this] { return settings_.DiaryFolder; };
        mainWindow.restore = [this](pagewren::EntryDate day, const std::string& text) {
            restoreVersion(day, text);
        };
        versions_ = new VersionsWindow(std::move(mainWindow), this);
    }
    versions_->openForDay(entryDate());
}

void TForm1::DeleteEntryClick()
{
    shownDay().deleteEntry();
}

void TForm1::restoreVersion(pagewren::EntryDate day, const std::string& text)
{
    const QDate date = pagewren::toQDate(day);
    if (Calendar1->selectedDate() != date)
        pickCalendarDate(date); // the day shown keeps its own unsaved text
    if (Calendar1->selectedDate() != date)
        return; // the day could not be left; that was reported
    shownDay().restore(text);
    ShowFromTray();
    Memo1->setFocus();
}

void TForm1::Button2Click()
{
    HideToTray();
}

void TForm1::Button3Click()
{
    shownDay().save();
}

void TForm1::Memo1Change()
{
    Label1->hide();
    writing_->textChanged();
}

void TForm1::goToToday()
{
    pickCalendarDate(shownDay().today());
}

void TForm1::stepDays(int days)
{
    pickCalendarDate(Calendar1->selectedDate().addDays(days));
}

void TForm1::stepMonths(int months)
{
    pickCalendarDate(Calendar1->selectedDate().addMonths(months));
}

void TForm1::openFind()
{
    emit findRequested();
}

void TForm1::showFoundDay(const QDate& date, const std::string& query)
{
    const bool shown = isVisible();
    pickCalendarDate(date);
    // The day's entry now shows; its first match is what Find showed (unless
    // unsaved text of that day came back in place of the file).
    if (Calendar1->selectedDate() == date && Memo1->selectFirstMatch(pagewren::TextQuery(query)))
        Memo1->setFocus(); // a selection in an unfocused editor is drawn faintly, if at all
    if (shown)
        pagewren::showInFront(*this);
    else
        ShowFromTray();
}

// Every key of the command table, from each control of the window; nothing
// else is consumed here.
bool TForm1::Memo1KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    return commands_->runKey(key, modifiers);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    bool used = false;
    pagewren::guarded([&] { used = Memo1KeyDown(key->key(), key->modifiers()); });
    return used;
}

// ---- writing help: export, print, word count ----

void TForm1::createWritingHelp()
{
    WritingHelp::Parts parts;
    parts.window = this;
    parts.editor = Memo1;
    parts.saveButton = Button3;
    parts.day = [this] { return entryDate(); };
    parts.text = [this] { return text(); };
    parts.snapshot = [this] { return Memo1->entrySnapshot(); };
    writing_ = new WritingHelp(std::move(parts), this);
    commands_->bind(pagewren::Command::Print, writing_, &WritingHelp::printDay);
}

void TForm1::openExportWindow()
{
    emit exportRequested(Calendar1->selectedDate());
}

pagewren::SettingsTarget& TForm1::settingsTarget()
{
    return *settingsTarget_;
}
