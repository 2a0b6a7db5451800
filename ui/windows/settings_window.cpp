#include "ui/windows/settings_window.h"

#include "day/day_date.h"
#include "ui/desktop/ui_language.h"
#include "ui/desktop/window_centring.h"
#include "ui/desktop/window_roles.h"
#include "ui/handler_guard.h"
#include "ui/widgets/color_picker.h"
#include "ui/windows/folder_move_offer.h"

#include "storage/entry_path.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QValidator>

#include <algorithm>
#include <limits>

TForm2* Form2 = nullptr;

namespace {

constexpr const char* kFontSizeInitialText = "ComboBox1";

// A line of the settings file cannot hold a line break, so the folder field
// drops CR and LF the moment they arrive, typed, pasted or dropped; the caret
// stays where the user's text put it.
class WithoutLineBreaks : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override
    {
        for (qsizetype i = input.size(); i-- > 0;) {
            if (input[i] == u'\r' || input[i] == u'\n') {
                input.remove(i, 1);
                if (i < position)
                    --position;
            }
        }
        return Acceptable;
    }
};

std::int32_t fontSizeOfItem(const QComboBox& list, int row)
{
    return pagewren::parseSettingsInteger(list.itemText(row).toStdString());
}

} // namespace

TForm2::TForm2(pagewren::AppSettings& settings, pagewren::SettingsTarget& mainWindow,
               QWidget* parent)
    : SideWindow(parent), settings_(settings), mainWindow_(mainWindow)
{
    pagewren::announceWindowRoles();
    createControls();
    applyDesignedGeometry();
    connectHandlers();
    chooseFolder_ = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(this, tr("Diary folder"), start);
    };
    moveOffer_ = new FolderMoveOffer(*this, settings_, [this](const std::string& folder) {
        Edit1->setText(QString::fromStdString(folder)); // the record follows through Edit1Change
    });
}

void TForm2::createControls()
{
    setWindowTitle(tr("Settings"));
    // Move and close only: no minimise or maximise, no resizing.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Closing only hides the window; it must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    Label1 = new QLabel(tr("Form color"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(tr("Memo color"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(tr("Font color"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4 = new QLabel(tr("Font size"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label5 =
        new QLabel(tr("Location of diary files folder full path with / at the end of line"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    QFont smaller = Label5->font();
    smaller.setPixelSize(13);
    Label5->setFont(smaller);

    ColorBox1 = new ColorPicker(this);
    ColorBox1->setObjectName(QStringLiteral("ColorBox1"));
    ColorBox2 = new ColorPicker(this);
    ColorBox2->setObjectName(QStringLiteral("ColorBox2"));
    ColorBox3 = new ColorPicker(this);
    ColorBox3->setObjectName(QStringLiteral("ColorBox3"));

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // Typed text is a size, never a new list item, and no completion may
    // turn a half-typed "1" into "10".
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setCompleter(nullptr);
    {
        const QSignalBlocker quiet(ComboBox1);
        for (int size = 10; size <= 22; ++size)
            ComboBox1->addItem(QString::number(size));
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->setEditText(QString::fromLatin1(kFontSizeInitialText));
    }

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(std::numeric_limits<int>::max());
    Edit1->setValidator(new WithoutLineBreaks(Edit1));

    Button3 = new QPushButton(tr("about"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    CheckBox1 = new QCheckBox(tr("Start pagewren minimized in tray"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));

    chooseFolderButton = new QPushButton(tr("Choose..."), this);
    chooseFolderButton->setObjectName(QStringLiteral("chooseFolderButton"));
    chooseFolderButton->setAccessibleName(tr("Choose the diary folder"));
    entryPlaceLabel = new QLabel(this);
    entryPlaceLabel->setObjectName(QStringLiteral("entryPlaceLabel"));
    entryPlaceLabel->setFont(smaller);
    entryPlaceLabel->setTextFormat(Qt::PlainText);

    // Each field is announced by the label in front of it (a screen reader
    // finds the label through the field's "labelled by" relation).
    Label1->setBuddy(ColorBox1);
    Label2->setBuddy(ColorBox2);
    Label3->setBuddy(ColorBox3);
    Label4->setBuddy(ComboBox1);
    Label5->setBuddy(Edit1);

    setTabOrder(ColorBox1, ColorBox2);
    setTabOrder(ColorBox2, ColorBox3);
    setTabOrder(ColorBox3, ComboBox1);
    setTabOrder(ComboBox1, Edit1);
    setTabOrder(Edit1, chooseFolderButton);
    setTabOrder(chooseFolderButton, Button3);
    setTabOrder(Button3, CheckBox1);
}

void TForm2::applyDesignedGeometry()
{
    setFixedSize(kClientWidth, kClientHeight);
    // Every time the window comes back from hidden.
    pagewren::centreEachShowFromHidden(*this, pagewren::CentredBox::Frame);
    // Under a right-to-left language every part takes its mirrored place.
    const auto placeLabel = [](QLabel* label, int x, int y) {
        label->adjustSize();
        pagewren::place(*label, QRect(QPoint(x, y), label->size()));
    };
    placeLabel(Label1, 16, 32);
    placeLabel(Label2, 16, 83);
    placeLabel(Label3, 16, 130);
    placeLabel(Label4, 16, 176);
    placeLabel(Label5, 16, 224);
    // A language with longer names than English moves the fields right, as
    // far as the about button leaves room; English keeps the designed 112.
    int widest = 0;
    for (const QLabel* label : {Label1, Label2, Label3, Label4})
        widest = std::max(widest, label->width());
    const int fieldLeft = std::clamp(16 + widest + 8, 112, 140);
    pagewren::place(*ColorBox1, {fieldLeft, 24, 144, 31});
    pagewren::place(*ColorBox2, {fieldLeft, 72, 144, 31});
    pagewren::place(*ColorBox3, {fieldLeft, 120, 144, 31});
    pagewren::place(*ComboBox1, {fieldLeft, 168, 100, 29});
    pagewren::place(*Edit1, {16, 256, 300, 27});
    pagewren::place(*chooseFolderButton, {322, 257, 80, 25});
    pagewren::place(*entryPlaceLabel, {16, 287, 386, 18});
    pagewren::place(*Button3, {291, 24, 75, 25});
    // As wide as its text needs, within the window (English: the designed 240).
    pagewren::place(
        *CheckBox1,
        {16, 312, std::clamp(CheckBox1->sizeHint().width(), 240, kClientWidth - 32), 24});
    showEntryPlace();
}

void TForm2::connectHandlers()
{
    using pagewren::guarded;
    // Code moves the pickers and the list with their signals blocked, so these
    // see only the user's picks. `activated` also catches a re-pick of the
    // shown row, which matters when the record holds something else.
    for (auto signal : {&QComboBox::currentIndexChanged, &QComboBox::activated}) {
        connect(ColorBox1, signal, this, guarded(this, &TForm2::ColorBox1Picked));
        connect(ColorBox2, signal, this, guarded(this, &TForm2::ColorBox2Picked));
        connect(ColorBox3, signal, this, guarded(this, &TForm2::ColorBox3Picked));
        connect(ComboBox1, signal, this, guarded(this, &TForm2::fontSizePicked));
    }
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this,
            guarded(this, &TForm2::ComboBox1Typed));
    // Unlike the lists, the field and the box fire for changes made by code too.
    connect(Edit1, &QLineEdit::textChanged, this, guarded(this, &TForm2::Edit1Change));
    connect(CheckBox1, &QCheckBox::toggled, this, guarded(this, &TForm2::CheckBox1Change));
    connect(Button3, &QPushButton::clicked, this, guarded(this, &TForm2::Button3Click));
    connect(chooseFolderButton, &QPushButton::clicked, this,
            guarded(this, &TForm2::chooseFolderClick));
}

void TForm2::openFromMainWindow()
{
    pagewren::showInFront(*this);

    ColorBox1->setRowQuietly(settings_.FormColorIndex);
    ColorBox2->setRowQuietly(settings_.MemoColorIndex);
    ColorBox3->setRowQuietly(settings_.FontColorIndex);
    if (settings_.FontSizeIndex >= 0 && settings_.FontSizeIndex < ComboBox1->count()) {
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->setCurrentIndex(settings_.FontSizeIndex);
    }

    folderBytesShown_ = pagewren::trimControlAndSpace(settings_.DiaryFolder);
    folderTextShown_ = QString::fromStdString(folderBytesShown_);
    Edit1->setText(folderTextShown_); // runs Edit1Change only when the text differs
    moveOffer_->folderShown();

    CheckBox1->setChecked(settings_.StartMode == pagewren::kStartMinimizedInTray);
    showEntryPlace(); // today may be another month than when it last showed
}

void TForm2::ColorBox1Change()
{
    mainWindow_.setWindowColor(ColorBox1->colorValue()); // repaints the main window at once
    settings_.FormColorIndex = ColorBox1->currentIndex();
    settings_.FormColor = ColorBox1->colorValue();
}

void TForm2::ColorBox2Change()
{
    mainWindow_.setEditorColor(ColorBox2->colorValue());
    settings_.MemoColorIndex = ColorBox2->currentIndex();
    settings_.MemoColor = ColorBox2->colorValue();
}

void TForm2::ColorBox3Change()
{
    mainWindow_.setEditorFontColor(ColorBox3->colorValue());
    settings_.FontColorIndex = ColorBox3->currentIndex();
    settings_.FontColor = ColorBox3->colorValue();
}

void TForm2::ComboBox1Change()
{
    const int row = ComboBox1->currentIndex();
    if (row < 0)
        return; // no item picked: typed text is ComboBox1Typed's business
    settings_.FontSize = fontSizeOfItem(*ComboBox1, row);
    mainWindow_.setEditorFontSize(settings_.FontSize);
    settings_.FontSizeIndex = row;
}

void TForm2::ComboBox1Typed(const QString& text)
{
    const std::int32_t size = pagewren::parseSettingsInteger(text.toStdString());
    // Half-typed or mistyped text is normal while typing: it changes nothing.
    if (size < kSmallestTypedFontSize || size > kLargestTypedFontSize)
        return;
    settings_.FontSize = size;
    mainWindow_.setEditorFontSize(size);
    settings_.FontSizeIndex = -1;
    for (int row = 0; row < ComboBox1->count(); ++row) {
        if (fontSizeOfItem(*ComboBox1, row) == size) {
            settings_.FontSizeIndex = row;
            break;
        }
    }
}

void TForm2::Edit1Change()
{
    // The record holds the folder exactly as it will be written at close, so
    // the folder saved into now is the folder the next start uses. The field
    // keeps blanks at its ends while the user types.
    const QString text = Edit1->text();
    settings_.DiaryFolder = text == folderTextShown_
                                ? folderBytesShown_
                                : pagewren::trimControlAndSpace(text.toStdString());
    showEntryPlace();
    emit diaryFolderChanged();
}

void TForm2::showEntryPlace()
{
    const QString text = entryPlaceText(settings_.DiaryFolder);
    const QFontMetrics metrics(entryPlaceLabel->font());
    entryPlaceLabel->setText(metrics.elidedText(text, Qt::ElideMiddle, entryPlaceLabel->width()));
    entryPlaceLabel->setToolTip(text);
    entryPlaceLabel->setAccessibleName(text);
}

QString TForm2::entryPlaceText(const std::string& folder)
{
    const pagewren::EntryDate date = pagewren::toEntryDate(QDate::currentDate());
    // The rule itself, so that a folder typed without "/" shows where it
    // really leads; relative folders start at the working directory.
    const QString monthFolder = QString::fromStdString(pagewren::monthFolderPath(folder, date));
    return tr("Entries go to %1").arg(QFileInfo(monthFolder).absoluteFilePath() + QLatin1Char('/'));
}

void TForm2::setFolderChooser(std::function<QString(const QString&)> chooser)
{
    chooseFolder_ = std::move(chooser);
}

void TForm2::chooseFolderClick()
{
    const QString before = QString::fromStdString(moveOffer_->settledFolder());
    QString chosen = chooseFolder_(Edit1->text());
    if (chosen.isEmpty())
        return;
    if (!chosen.endsWith(QLatin1Char('/')))
        chosen += QLatin1Char('/');
    Edit1->setText(chosen); // the record follows through Edit1Change
    if (moveOffer_->settle())
        emit diaryEntriesMoved(before);
}

void TForm2::CheckBox1Change()
{
    settings_.StartMode =
        CheckBox1->isChecked() ? pagewren::kStartMinimizedInTray : pagewren::kStartNormal;
}

void TForm2::Button3Click()
{
    emit aboutRequested();
}

void TForm2::ColorBox1Picked()
{
    if (pickDiffersFromRecord(*ColorBox1, settings_.FormColorIndex, settings_.FormColor))
        ColorBox1Change();
}

void TForm2::ColorBox2Picked()
{
    if (pickDiffersFromRecord(*ColorBox2, settings_.MemoColorIndex, settings_.MemoColor))
        ColorBox2Change();
}

void TForm2::ColorBox3Picked()
{
    if (pickDiffersFromRecord(*ColorBox3, settings_.FontColorIndex, settings_.FontColor))
        ColorBox3Change();
}

bool TForm2::pickDiffersFromRecord(const ColorPicker& box, std::int32_t storedIndex,
                                   pagewren::ColorValue storedColor)
{
    return box.currentIndex() != storedIndex || box.colorValue() != storedColor;
}

void TForm2::fontSizePicked(int row)
{
    if (row < 0)
        return;
    const bool textShowsItem = ComboBox1->currentText() == ComboBox1->itemText(row);
    if (textShowsItem && row == settings_.FontSizeIndex &&
        fontSizeOfItem(*ComboBox1, row) == settings_.FontSize)
        return;
    ComboBox1Change();
}

void TForm2::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    pagewren::guarded([this] {
        const QString before = QString::fromStdString(moveOffer_->settledFolder());
        if (moveOffer_->settle())
            emit diaryEntriesMoved(before);
    });
}
