#include "ui/main_window.h"

#include "ui/app_icon.h"
#include "ui/color_table.h"
#include "ui/diary_calendar.h"
#include "ui/diary_document.h"
#include "ui/diary_editor.h"
#include "ui/draft_keeper.h"
#include "ui/export_window.h"
#include "ui/find_window.h"
#include "ui/handler_guard.h"
#include "ui/readable_color.h"
#include "ui/settings_window.h"
#include "ui/spell_checker.h"
#include "ui/versions_window.h"
#include "ui/window_centring.h"
#include "ui/window_roles.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

// The date the calendar holds until start-up sets it to today.
const QDate kDesignedCalendarDate(2012, 8, 30);

void setPaletteColor(QWidget* widget, QPalette::ColorRole role, pagewren::ColorValue color)
{
    QPalette palette = widget->palette();
    palette.setColor(role, pagewren::toQColor(color));
    widget->setPalette(palette);
}

} // namespace

TForm1::TForm1(pagewren::AppSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings)
{
    pagewren::announceWindowRoles();
    endProcess_ = [] { QCoreApplication::exit(0); };
    trayHostAvailable_ = [this] { return pagewren_TrayIcon1->isShownByAHost(); };
    askChangedOnDisk_ = [this](const QString& fileName) { return askAboutChangeOnDisk(fileName); };
    createControls();
    applyDesignedGeometry();
    connectHandlers();
    createDraftKeeper();
    // The context menu's own groups, each set apart.
    Memo1->addContextSeparator();
    createNavigationActions();
    Memo1->addContextSeparator();
    createVersionActions();
    Memo1->addContextSeparator();
    addWritingActions();
}

// The keeper goes while the window is whole: QWidget's own destructor hides
// the window, and the keeper's reaction to that would reach into the parts of
// this window that are already gone.
TForm1::~TForm1()
{
    pagewren::guarded([this] { drafts_->keepSoon(); });
    delete drafts_;
    drafts_ = nullptr;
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

    Button3 = new QPushButton(QStringLiteral("Save"), this);
    Button3->setObjectName(QStringLiteral("Button3"));

    Label1 = new QLabel(QStringLiteral("Label1"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont labelFont = Label1->font();
    labelFont.setPixelSize(12);
    Label1->setFont(labelFont);
    Label1->hide();

    Button2 = new QPushButton(QStringLiteral("."), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setToolTip(QStringLiteral("minimize to systemtray"));

    Button1 = new QPushButton(QStringLiteral("?"), this);
    Button1->setObjectName(QStringLiteral("Button1"));

    // What a screen reader says for the controls whose captions say nothing.
    Memo1->setAccessibleName(QStringLiteral("Diary entry"));
    Button2->setAccessibleName(QStringLiteral("Hide to the notification area"));
    Button1->setAccessibleName(QStringLiteral("Settings"));

    for (QPushButton* button : {Button1, Button2, Button3}) {
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::StrongFocus);
    }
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

    // Another program may change the shown entry (a sync tool, an editor).
    entryWatcher_ = new QFileSystemWatcher(this);

    // Last: the save confirmation's text colour follows the window colour.
    paintWindowColor(pagewren::kDesignedFormColor);
}

void TForm1::applyDesignedGeometry()
{
    resize(pagewren::kDesignedWindowWidth, pagewren::kDesignedWindowHeight);
    pagewren::centreEachShowFromHidden(*this, pagewren::CentredBox::ClientArea);
    Calendar1->setGeometry(488, 20, 197, 160);
    Memo1->setGeometry(16, 20, 450, 300);
    Button3->setGeometry(488, 200, 75, 25);
    Label1->move(488, 232);
    Label1->adjustSize();
    Button2->setGeometry(488, 295, 40, 25);
    Button1->setGeometry(645, 295, 40, 25);
}

void TForm1::connectHandlers()
{
    using pagewren::guarded;
    connect(Calendar1, &QCalendarWidget::selectionChanged, this,
            guarded(this, &TForm1::calendarSelectionChanged));
    connect(Calendar1, &QCalendarWidget::currentPageChanged, this,
            guarded(this, &TForm1::calendarPageChanged));
    connect(Calendar1, &DiaryCalendar::todayRequested, this, guarded(this, &TForm1::goToToday));
    connect(Memo1, &QPlainTextEdit::textChanged, this, guarded(this, &TForm1::Memo1Change));
    connect(Memo1->document(), &QTextDocument::modificationChanged, this, &TForm1::showUnsavedText);
    connect(Button1, &QPushButton::clicked, this, guarded(this, &TForm1::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guarded(this, &TForm1::Button2Click));
    connect(Button3, &QPushButton::clicked, this, guarded(this, &TForm1::Button3Click));
    connect(pagewren_TrayIcon1, &pagewren::TrayIcon::activated, this,
            guarded(this, &TForm1::trayIconActivated));
    connect(pagewren_TrayIcon1, &pagewren::TrayIcon::hostChanged, this,
            guarded(this, &TForm1::trayHostChanged));
    // Long enough for a panel to restart, short enough to be the way back.
    trayLost_.setSingleShot(true);
    trayLost_.setInterval(3000);
    connect(&trayLost_, &QTimer::timeout, this, guarded(this, &TForm1::showWhenTrayStaysAway));
    connect(entryWatcher_, &QFileSystemWatcher::fileChanged, this,
            guarded(this, &TForm1::followChangeOnDisk));
    connect(entryWatcher_, &QFileSystemWatcher::directoryChanged, this,
            guarded(this, &TForm1::followChangeOnDisk));

    // The shortcuts work from each of these, before the control sees the key.
    for (QWidget* control : {static_cast<QWidget*>(Memo1), static_cast<QWidget*>(Button1),
                             static_cast<QWidget*>(Button2), static_cast<QWidget*>(Button3),
                             static_cast<QWidget*>(Calendar1)})
        watchKeysOf(control);
}

void TForm1::createDraftKeeper()
{
    DraftKeeper::Window window;
    window.window = this;
    window.editor = Memo1;
    window.calendar = Calendar1;
    window.diaryFolder = [this] { return settings_.DiaryFolder; };
    window.loadSelectedDay = [this] { loadSelectedEntry(); };
    window.putCalendarBack = [this](const QDate& date) { setCalendarDate(date); };
    window.pickDay = [this](const QDate& date) { pickCalendarDate(date); };
    drafts_ = new DraftKeeper(std::move(window), pagewren::kDraftFolder, this);
    drafts_->setObjectName(QStringLiteral("drafts"));
}

// Earlier versions and Delete entry: the window, and their place in the
// editor's context menu.
void TForm1::createVersionActions()
{
    confirmDelete_ = [this](const QString& question) {
        return QMessageBox::question(this, QStringLiteral("Delete entry"), question,
                                     QMessageBox::Yes | QMessageBox::Cancel,
                                     QMessageBox::Cancel) == QMessageBox::Yes;
    };

    earlierVersionsAction_ = new QAction(QStringLiteral("Earlier versions..."), this);
    earlierVersionsAction_->setObjectName(QStringLiteral("EarlierVersions"));
    earlierVersionsAction_->setShortcut(QKeySequence(QStringLiteral("Ctrl+H")));
    earlierVersionsAction_->setShortcutVisibleInContextMenu(true);
    deleteEntryAction_ = new QAction(QStringLiteral("Delete entry..."), this);
    deleteEntryAction_->setObjectName(QStringLiteral("DeleteEntry"));
    Memo1->addContextAction(earlierVersionsAction_);
    Memo1->addContextAction(deleteEntryAction_);
    connect(earlierVersionsAction_, &QAction::triggered, this,
            pagewren::guarded(this, &TForm1::EarlierVersionsClick));
    connect(deleteEntryAction_, &QAction::triggered, this,
            pagewren::guarded(this, &TForm1::DeleteEntryClick));
}

// Listed in the editor's context menu with their keys; the keys themselves
// are read by navigationKeyDown, before the focused control sees them, so
// they work from every control of the window.
void TForm1::createNavigationActions()
{
    struct Listed {
        const char* name;
        const char* text;
        QKeySequence key;
        void (TForm1::*handler)();
    };
    const Listed listed[] = {
        {"FindInAllEntries", "Find in all entries", QKeySequence(Qt::CTRL | Qt::Key_F),
         &TForm1::openFind},
        {"GoToToday", "Today", QKeySequence(Qt::ALT | Qt::Key_Home), &TForm1::goToToday},
        {"PreviousDay", "Previous day", QKeySequence(Qt::ALT | Qt::Key_Left),
         &TForm1::goToPreviousDay},
        {"NextDay", "Next day", QKeySequence(Qt::ALT | Qt::Key_Right), &TForm1::goToNextDay},
        {"PreviousMonth", "Previous month", QKeySequence(Qt::ALT | Qt::Key_PageUp),
         &TForm1::goToPreviousMonth},
        {"NextMonth", "Next month", QKeySequence(Qt::ALT | Qt::Key_PageDown),
         &TForm1::goToNextMonth},
    };
    for (const Listed& entry : listed) {
        auto* action = new QAction(QString::fromLatin1(entry.text), this);
        action->setObjectName(QString::fromLatin1(entry.name));
        // Shown beside the text; only the open menu itself reacts to it.
        action->setShortcut(entry.key);
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this, pagewren::guarded(this, entry.handler));
        Memo1->addContextAction(action);
    }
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

void TForm1::setTrayHostProbe(std::function<bool()> probe)
{
    trayHostAvailable_ = std::move(probe);
}

void TForm1::setChangedOnDiskQuestion(std::function<ChangedOnDiskAnswer(const QString&)> ask)
{
    askChangedOnDisk_ = std::move(ask);
}

// ---- start-up and shut-down ----

TForm1::StartDecision TForm1::FormCreate()
{
    readSettingsAtStart();
    // The editor takes its final size and font before the entry loads, so
    // that the text is laid out once, at the width it shows at: laid out at
    // the designed size when the window shows, it would be again for the
    // size the layout rule gives it right after.
    layOutIfSizeChanged();
    Memo1->ensurePolished();
    setCalendarDate(drafts_->today());
    // Marked first: the marks show even when today's entry cannot be read.
    Calendar1->refreshEntryMarks();
    Calendar1Change();
    if (settings_.StartMode == pagewren::kStartMinimizedInTray)
        return StartDecision::StayInTray;
    settings_.StartMode = pagewren::kStartNormal;
    return StartDecision::ShowWindow;
}

void TForm1::readSettingsAtStart()
{
    // The record starts from the designed values; the window shows them
    // until the file says otherwise. A first start has no file, and that is
    // no error: storage then touches nothing.
    setWindowWidth(settings_.WindowWidth);
    setWindowHeight(settings_.WindowHeight);
    setWindowColor(settings_.FormColor);
    setEditorColor(settings_.MemoColor);
    setEditorFontColor(settings_.FontColor);
    // The editor's font size is set once: the file's, or the designed one
    // when there is no file or it could not be read that far. Set first and
    // then again, a size of the user's would load a second font and lay the
    // editor out twice.
    editorFontSizeSet_ = false;
    const auto designedFontSizeUnlessRead = qScopeGuard([this] {
        if (!editorFontSizeSet_)
            setEditorFontSize(settings_.FontSize);
    });
    if (pagewren::readSettings(settings_, *this) == pagewren::SettingsFileState::Read) {
        fitSizeToScreen();
        // The record follows the size the window really took, as a resize
        // does: a size it refused is never written back.
        settings_.WindowWidth = width();
        settings_.WindowHeight = height();
    }
}

void TForm1::loadTrayPicture()
{
    const QString fileName = QString::fromLatin1(kTrayPictureFileName);
    QIcon picture;
    const QFileInfo file(fileName);
    // A picture that cannot be used is reported, and the built-in one keeps
    // the way back to the window open.
    if (file.exists() || file.isSymLink())
        pagewren::guarded([&] { picture = pagewren::loadIconFile(fileName); });
    pagewren_TrayIcon1->setIcon(picture.isNull() ? pagewren::builtInIcon() : picture);
}

void TForm1::FormClose()
{
    // Nothing is saved into the entry; the unsaved text stays as the day's
    // draft and comes back at the next start.
    drafts_->keepNow();
    pagewren::writeSettings(settings_);
    endProcess_();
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
    loadTrayPicture();
    pagewren_TrayIcon1->show();
}

bool TForm1::trayReachable() const
{
    return pagewren_TrayIcon1->isVisible() && trayHostAvailable_();
}

void TForm1::HideToTray()
{
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    if (trayReachable()) {
        hide();
        return;
    }
    // Hidden with no tray icon to click, the window could never come back:
    // the taskbar is the way back instead. A Wayland compositor may list no
    // window that was minimised before it ever showed, and none can be asked
    // to undo a minimise: a window not yet showing shows there instead.
    if (!isVisible() && pagewren::compositorPlacesWindows()) {
        ShowFromTray();
        return;
    }
    showMinimized();
}

void TForm1::ShowFromTray()
{
    setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    pagewren::showInFront(*this);
}

void TForm1::trayIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    // Only the left click; the icon has no menu.
    if (reason == QSystemTrayIcon::Trigger)
        pagewren_TrayIcon1Click();
}

void TForm1::trayHostChanged()
{
    // A notification area that restarts is gone for a moment; one that stays
    // away leaves a window hidden in it with no way back but a second start.
    if (isVisible() || !pagewren_TrayIcon1->isVisible() || trayReachable())
        trayLost_.stop();
    else if (!trayLost_.isActive())
        trayLost_.start();
}

void TForm1::showWhenTrayStaysAway()
{
    if (!isVisible() && !trayReachable())
        ShowFromTray();
}

void TForm1::pagewren_TrayIcon1Click()
{
    if (isVisible())
        HideToTray();
    else
        ShowFromTray();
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
    Memo1->resize(w - 300, h - 40);
    Calendar1->move(w - 270, Calendar1->y());
    Button1->move(w - 70, h - 45);
    Button2->move(w - 270, h - 45);
    Button3->move(w - 270, h - 144);
    Label1->move(w - 270, h - 112);
    settings_.WindowWidth = w;
    settings_.WindowHeight = h;
}

// A maximised window records the maximised size, and a damaged file can hold
// any size: shown as it stands, such a window would reach past the screen
// with its title bar out of reach. It gets what the screen's free area
// (less the frame) allows.
void TForm1::fitSizeToScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Before the first show the frame is not known yet: room for borders and
    // a title bar, and, as the window is centred on the whole screen, for a
    // panel along an edge.
    const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(16, 64);
    const int widest = std::max(1, area.width() - frame.width());
    const int tallest = std::max(1, area.height() - frame.height());
    if (width() > widest || height() > tallest)
        resize(std::min(width(), widest), std::min(height(), tallest));
}

// ---- settings target ----

// Qt never maps a window without area: a width or height below 1 (a short or
// damaged settings file) would leave the program with nothing on screen, so
// the designed size stands in for it.
void TForm1::setWindowWidth(std::int32_t width)
{
    resize(width < 1 ? pagewren::kDesignedWindowWidth : width, height());
}

void TForm1::setWindowHeight(std::int32_t height)
{
    resize(width(), height < 1 ? pagewren::kDesignedWindowHeight : height);
}

void TForm1::setWindowColor(pagewren::ColorValue color)
{
    paintWindowColor(color);
}

// Not virtual: the constructor paints the designed colour through it.
void TForm1::paintWindowColor(pagewren::ColorValue color)
{
    setPaletteColor(this, QPalette::Window, color);
    keepConfirmationReadable();
    update();
}

// The save confirmation sits on the window's own colour, which the user
// picks: its text is black or white, whichever reads better on it.
void TForm1::keepConfirmationReadable()
{
    QPalette palette = Label1->palette();
    const QColor background = this->palette().color(QPalette::Window);
    palette.setColor(QPalette::WindowText, pagewren::readableTextColor(background));
    Label1->setPalette(palette);
}

void TForm1::setEditorColor(pagewren::ColorValue color)
{
    setPaletteColor(Memo1, QPalette::Base, color);
}

void TForm1::setEditorFontColor(pagewren::ColorValue color)
{
    setPaletteColor(Memo1, QPalette::Text, color);
}

void TForm1::setEditorFontSize(std::int32_t points)
{
    editorFontSizeSet_ = true;
    QFont font = Memo1->font();
    if (points > 0) {
        font.setPointSize(points);
    } else {
        const QFont standard = QApplication::font(Memo1);
        if (standard.pointSizeF() > 0)
            font.setPointSizeF(standard.pointSizeF());
        else
            font.setPixelSize(standard.pixelSize());
    }
    Memo1->setFont(font);
}

// ---- entry view ----

void TForm1::clearText()
{
    Memo1->clear();
    markTextAsSaved();
    updateWordCount();
}

void TForm1::setLoadedText(std::string text)
{
    Memo1->setEntryText(std::move(text));
    markTextAsSaved();
    updateWordCount();
}

// Collected from the lines' bytes the editor keeps (as loaded, or as encoded
// for the last draft): only the lines changed since are encoded, and the rest
// is one copy, instead of the whole document in UTF-16 and again in UTF-8.
std::string TForm1::text() const
{
    return Memo1->joinedText();
}

void TForm1::hideSaveConfirmation()
{
    Label1->hide();
}

void TForm1::showSaveConfirmation(const std::string& message)
{
    Label1->setText(QString::fromStdString(message));
    Label1->setWordWrap(false);
    Label1->adjustSize();
    // A longer confirmation (a save that could not keep the earlier text as a
    // version) wraps within the column under Save instead of running past
    // the window's edge.
    const int column = width() - Label1->x() - 10;
    if (column > 0 && Label1->width() > column) {
        Label1->setWordWrap(true);
        Label1->resize(column, Label1->heightForWidth(column));
    }
    Label1->show();
}

// ---- calendar ----

pagewren::EntryDate TForm1::entryDate() const
{
    const QDate date = Calendar1->selectedDate();
    return {static_cast<std::uint16_t>(date.year()), static_cast<std::uint16_t>(date.month()),
            static_cast<std::uint16_t>(date.day())};
}

void TForm1::setCalendarDate(const QDate& date)
{
    const QSignalBlocker quiet(Calendar1);
    Calendar1->setSelectedDate(date);
    calendarDate_ = Calendar1->selectedDate();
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

void TForm1::calendarPageChanged(int year, int month)
{
    // Paging to another month or year takes the selection along: the same
    // day there, or the month's last day when it is shorter.
    const QDate selected = Calendar1->selectedDate();
    if (selected.year() == year && selected.month() == month)
        return; // the selection already moved there (keyboard, click on a neighbour's day)
    const QDate first(year, month, 1);
    if (!first.isValid())
        return;
    Calendar1->setSelectedDate(QDate(year, month, std::min(selected.day(), first.daysInMonth())));
}

// ---- handlers ----

void TForm1::Calendar1Change()
{
    // The day left keeps its unsaved text as a draft; the new day's draft,
    // if any, comes back instead of its file.
    drafts_->switchDay();
}

void TForm1::Button1Click()
{
    if (Form2)
        Form2->openFromMainWindow();
}

void TForm1::diaryFolderChanged()
{
    Calendar1->refreshEntryMarks();
    drafts_->diaryFolderChanged();
}

void TForm1::setDeleteConfirmation(std::function<bool(const QString&)> confirm)
{
    confirmDelete_ = std::move(confirm);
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
    const pagewren::EntryDate day = entryDate();
    const QString name = QString::fromStdString(pagewren::entryFileName(day));
    const QFileInfo file(QString::fromStdString(pagewren::entryPath(settings_.DiaryFolder, day)));
    if (!file.isFile() && !Memo1->document()->isModified()) {
        showSaveConfirmation("No saved entry to delete");
        return; // nothing to ask about
    }
    QString question = QStringLiteral("Delete %1?").arg(name);
    if (Memo1->document()->isModified())
        question += QStringLiteral(" The unsaved text in the editor goes with it.");
    question += QStringLiteral("\n\nThe saved entry is kept as an earlier version "
                               "(Earlier versions, Ctrl+H).");
    if (!confirmDelete_(question))
        return;
    const bool deleted = pagewren::deleteEntry(settings_.DiaryFolder, day);
    // The editor now shows the day as it is on disk: empty.
    drafts_->discard();
    Calendar1->refreshEntryMarks();
    showSaveConfirmation(deleted ? name.toStdString() + " deleted" : "No saved entry to delete");
}

void TForm1::restoreVersion(pagewren::EntryDate day, const std::string& text)
{
    const QDate date(day.year, day.month, day.day);
    if (Calendar1->selectedDate() != date)
        pickCalendarDate(date); // the day shown keeps its own unsaved text
    if (Calendar1->selectedDate() != date)
        return; // the day could not be left; that was reported
    // One edit the user can undo, like a paste: every line break becomes the
    // editor's typed one.
    QString restored = QString::fromStdString(text);
    restored.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    restored.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTextCursor cursor(Memo1->document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(restored);
    Memo1->setTextCursor(cursor);
    drafts_->keepSoon();
    ShowFromTray();
    Memo1->setFocus();
}

void TForm1::Button2Click()
{
    HideToTray();
}

void TForm1::Button3Click()
{
    const std::string path = pagewren::entryPath(settings_.DiaryFolder, entryDate());
    // A file the editor's text did not come from (another diary folder's day,
    // since the folder changed) has not been seen either.
    std::optional<pagewren::fileio::FileStamp> seen =
        path == shownPath_ ? seenStamp_ : pagewren::fileio::FileStamp{};
    for (;;) {
        try {
            seenStamp_ = pagewren::saveEntry(settings_.DiaryFolder, entryDate(), *this, seen);
            break;
        } catch (const pagewren::fileio::ChangedOnDisk& changed) {
            // The text is safe on disk before the question: whatever the
            // answer, and even if the program ends meanwhile, it is not lost.
            pagewren::guarded([this] { drafts_->keepNow(); });
            const QString fileName = QString::fromStdString(pagewren::entryFileName(entryDate()));
            switch (askChangedOnDisk_(fileName)) {
            case ChangedOnDiskAnswer::Overwrite:
                seen = changed.current(); // asked again if it changes once more
                continue;
            case ChangedOnDiskAnswer::LoadFileText:
                drafts_->showSavedEntryKeepingDraft();
                return;
            case ChangedOnDiskAnswer::Cancel:
                return;
            }
            return;
        }
    }
    shownPath_ = path;
    lookedAtStamp_ = seenStamp_;
    watchShownEntry();
    entrySaved();
}

TForm1::ChangedOnDiskAnswer TForm1::askAboutChangeOnDisk(const QString& fileName)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Pagewren"),
                    QStringLiteral("%1 was changed on disk after it was loaded, by another "
                                   "program or another diary.\n\nOverwrite it with the text in "
                                   "the editor, or load the file's text? Your text is kept as "
                                   "unsaved text either way.")
                        .arg(fileName),
                    QMessageBox::NoButton, this);
    QPushButton* overwrite =
        box.addButton(QStringLiteral("&Overwrite"), QMessageBox::DestructiveRole);
    QPushButton* load =
        box.addButton(QStringLiteral("&Load the file's text"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == overwrite)
        return ChangedOnDiskAnswer::Overwrite;
    if (box.clickedButton() == load)
        return ChangedOnDiskAnswer::LoadFileText;
    return ChangedOnDiskAnswer::Cancel;
}

// ---- the shown entry on disk ----

void TForm1::loadSelectedEntry()
{
    shownPath_ = pagewren::entryPath(settings_.DiaryFolder, entryDate());
    // Until the read succeeds the editor holds none of the file's text.
    seenStamp_ = {};
    lookedAtStamp_ = pagewren::fileio::stampOf(shownPath_);
    watchShownEntry();
    seenStamp_ = pagewren::loadEntry(settings_.DiaryFolder, entryDate(), *this);
    lookedAtStamp_ = seenStamp_;
}

// The entry file and its month folder: a sync tool that renames its copy over
// the file, or creates it, shows only as a change of the folder.
void TForm1::watchShownEntry()
{
    const QStringList watched = entryWatcher_->files() + entryWatcher_->directories();
    if (!watched.isEmpty())
        entryWatcher_->removePaths(watched);
    const QString file = QFile::decodeName(QByteArray::fromStdString(shownPath_));
    QStringList paths;
    for (const QString& path : {file, QFileInfo(file).path()}) {
        if (QFileInfo::exists(path))
            paths << path;
    }
    if (!paths.isEmpty())
        entryWatcher_->addPaths(paths);
}

// An editor without unsaved text follows what another program wrote; unsaved
// text stays, and its save asks first.
void TForm1::followChangeOnDisk()
{
    watchShownEntry();
    if (shownPath_.empty())
        return;
    const pagewren::fileio::FileStamp now = pagewren::fileio::stampOf(shownPath_);
    if (now == lookedAtStamp_ || Memo1->document()->isModified())
        return;
    lookedAtStamp_ = now;
    drafts_->reloadSavedEntry();
}

// A watcher can miss a change (a network mount, a folder made meanwhile):
// coming back to the window looks again.
void TForm1::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        pagewren::guarded([this] { followChangeOnDisk(); });
}

// Reached only when the file was written: a failed save leaves the text
// marked as unsaved and the day as it was.
void TForm1::entrySaved()
{
    markTextAsSaved();
    Calendar1->refreshEntryMarks();
}

// The editor now holds what the selected day's file holds (or its absence).
// Replacing the whole text can leave the document unmodified without a
// signal, so the caption is brought in line here as well.
void TForm1::markTextAsSaved()
{
    Memo1->document()->setModified(false);
    showUnsavedText();
}

// While the editor holds text that the selected day's file does not, the
// Save caption is bold. Loading, saving and undoing back clear it.
void TForm1::showUnsavedText()
{
    QFont font = Button3->font();
    font.setBold(Memo1->document()->isModified());
    Button3->setFont(font);
}

void TForm1::Memo1Change()
{
    Label1->hide();
    wordCountPause_.start();
}

void TForm1::goToToday()
{
    pickCalendarDate(drafts_->today());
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
    if (FindForm)
        FindForm->openFromMainWindow();
}

bool TForm1::selectFirstMatch(const std::string& query)
{
    if (!Memo1->selectFirstMatch(pagewren::TextQuery(query)))
        return false;
    // A selection in an unfocused editor is drawn faintly, if at all.
    Memo1->setFocus();
    return true;
}

// Alt with the arrows, Page Up/Down and Home moves the date; Ctrl+T is
// Today too. Nothing else uses them here, and none of them types.
bool TForm1::navigationKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers exact = modifiers & ~Qt::KeypadModifier;
    if (exact == Qt::ControlModifier && key == Qt::Key_T) {
        goToToday();
        return true;
    }
    if (exact != Qt::AltModifier)
        return false;
    switch (key) {
    case Qt::Key_Home:
        goToToday();
        return true;
    case Qt::Key_Left:
        stepDays(-1);
        return true;
    case Qt::Key_Right:
        stepDays(1);
        return true;
    case Qt::Key_PageUp:
        stepMonths(-1);
        return true;
    case Qt::Key_PageDown:
        stepMonths(1);
        return true;
    default:
        return false;
    }
}

bool TForm1::Memo1KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (navigationKeyDown(key, modifiers))
        return true;
    // Exactly Ctrl: AltGr (Ctrl with Alt, or a group switch) is typing, not a shortcut.
    if ((modifiers & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return false;
    if (key == Qt::Key_M) {
        HideToTray();
        return true;
    }
    if (key == Qt::Key_S) {
        Button3Click();
        return true;
    }
    if (key == Qt::Key_F) {
        openFind();
        return true;
    }
    if (key == Qt::Key_H) {
        EarlierVersionsClick();
        return true;
    }
    if (key == Qt::Key_E) {
        openExportWindow();
        return true;
    }
    if (key == Qt::Key_P) {
        printSelectedDay();
        return true;
    }
    return false;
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

// Each action is also a key of the main window (Memo1KeyDown); the menu lists
// it with its key and runs the same code.
void TForm1::addWritingActions()
{
    auto* exportAction = new QAction(QStringLiteral("Export\u2026"), this);
    exportAction->setObjectName(QStringLiteral("ExportAction"));
    exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    auto* printAction = new QAction(QStringLiteral("Print\u2026"), this);
    printAction->setObjectName(QStringLiteral("PrintAction"));
    printAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    for (QAction* action : {exportAction, printAction}) {
        // Shown in the menu only: the key itself arrives through the key filter.
        action->setShortcutContext(Qt::WidgetShortcut);
        action->setShortcutVisibleInContextMenu(true);
        Memo1->addContextAction(action);
    }
    connect(exportAction, &QAction::triggered, this,
            pagewren::guarded(this, &TForm1::openExportWindow));
    connect(printAction, &QAction::triggered, this,
            pagewren::guarded(this, &TForm1::printSelectedDay));

    spelling_ = new pagewren::SpellChecker(*Memo1);

    // Counting a long entry on every key would slow typing down.
    wordCountPause_.setSingleShot(true);
    wordCountPause_.setInterval(500);
    connect(&wordCountPause_, &QTimer::timeout, this,
            pagewren::guarded(this, &TForm1::updateWordCount));
}

void TForm1::openExportWindow()
{
    if (ExportForm)
        ExportForm->openFromMainWindow();
}

void TForm1::updateWordCount()
{
    wordCountPause_.stop();
    const std::size_t words = pagewren::countWords(text());
    const QString count =
        words == 1 ? QStringLiteral("1 word")
                   : QStringLiteral("%1 words").arg(QLocale().toString(qulonglong(words)));
    Button3->setToolTip(QStringLiteral("Save (Ctrl+S): ") + count);
}

std::unique_ptr<QTextDocument> TForm1::selectedDayDocument() const
{
    return pagewren::diaryDocument({{entryDate(), text()}}, QString());
}

void TForm1::printSelectedDay()
{
    QPrinter printer;
    printer.setDocName(QString::fromStdString(pagewren::dateHeading(entryDate())));
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Print"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    selectedDayDocument()->print(&printer);
}
