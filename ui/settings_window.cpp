#include "ui/settings_window.h"

#include "ui/about_window.h"
#include "ui/color_picker.h"
#include "ui/handler_guard.h"
#include "ui/window_roles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>

#include <limits>

TForm2* Form2 = nullptr;

namespace {

constexpr const char* kFontSizeInitialText = "ComboBox1";

std::int32_t fontSizeOfItem(const QComboBox& list, int row)
{
    // An item may carry a "name=value" pair; the size is the part after the first "=".
    const QString item = list.itemText(row);
    const qsizetype equals = item.indexOf(QLatin1Char('='));
    const QString value = equals < 0 ? item : item.mid(equals + 1);
    return pagewren::parseSettingsInteger(value.toStdString());
}

} // namespace

TForm2::TForm2(pagewren::AppSettings& settings, pagewren::SettingsTarget& mainWindow,
               QWidget* parent)
    : QWidget(parent), settings_(settings), mainWindow_(mainWindow)
{
    pagewren::announceWindowRoles();
    createControls();
    applyDesignedGeometry();
    connectHandlers();
    Form2 = this;
}

TForm2::~TForm2()
{
    if (Form2 == this)
        Form2 = nullptr;
}

void TForm2::createControls()
{
    setWindowTitle(QStringLiteral("Settings"));
    // Move and close only: no minimise or maximise, no resizing.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Closing only hides the window; it must never end the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    Label1 = new QLabel(QStringLiteral("Form color"), this);
    Label2 = new QLabel(QStringLiteral("Memo color"), this);
    Label3 = new QLabel(QStringLiteral("Font color"), this);
    Label4 = new QLabel(QStringLiteral("Font size"), this);
    Label5 = new QLabel(
        QStringLiteral("Location of diary files folder full path with / at the end of line"),
        this);
    QFont smaller = Label5->font();
    smaller.setPixelSize(13);
    Label5->setFont(smaller);

    ColorBox1 = new ColorPicker(this);
    ColorBox2 = new ColorPicker(this);
    ColorBox3 = new ColorPicker(this);

    ComboBox1 = new QComboBox(this);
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
    Edit1->setMaxLength(std::numeric_limits<int>::max());

    Button3 = new QPushButton(QStringLiteral("about"), this);
    CheckBox1 = new QCheckBox(QStringLiteral("Start pagewren minimized in tray"), this);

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
    setTabOrder(Edit1, Button3);
    setTabOrder(Button3, CheckBox1);
}

void TForm2::applyDesignedGeometry()
{
    setFixedSize(kClientWidth, kClientHeight);
    const auto placeLabel = [](QLabel* label, int x, int y) {
        label->adjustSize();
        label->move(x, y);
    };
    placeLabel(Label1, 16, 32);
    placeLabel(Label2, 16, 83);
    placeLabel(Label3, 16, 130);
    placeLabel(Label4, 16, 176);
    placeLabel(Label5, 16, 224);
    ColorBox1->setGeometry(112, 24, 144, 31);
    ColorBox2->setGeometry(112, 72, 144, 31);
    ColorBox3->setGeometry(112, 120, 144, 31);
    ComboBox1->setGeometry(112, 168, 100, 29);
    Edit1->setGeometry(16, 256, 350, 27);
    Button3->setGeometry(291, 24, 75, 25);
    CheckBox1->setGeometry(16, 288, 240, 24);
}

void TForm2::connectHandlers()
{
    // Code moves the pickers and the list with their signals blocked, so these
    // see only the user's picks. `activated` also catches a re-pick of the
    // shown row, which matters when the record holds something else.
    for (auto signal : {&QComboBox::currentIndexChanged, &QComboBox::activated}) {
        connect(ColorBox1, signal, this, [this] {
            colorPicked(ColorBox1, settings_.FormColorIndex, settings_.FormColor,
                        &TForm2::ColorBox1Change);
        });
        connect(ColorBox2, signal, this, [this] {
            colorPicked(ColorBox2, settings_.MemoColorIndex, settings_.MemoColor,
                        &TForm2::ColorBox2Change);
        });
        connect(ColorBox3, signal, this, [this] {
            colorPicked(ColorBox3, settings_.FontColorIndex, settings_.FontColor,
                        &TForm2::ColorBox3Change);
        });
        connect(ComboBox1, signal, this, &TForm2::fontSizePicked);
    }
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { pagewren::guarded([&] { ComboBox1Typed(text); }); });
    // Unlike the lists, the field and the box fire for changes made by code too.
    connect(Edit1, &QLineEdit::textChanged, this,
            [this] { pagewren::guarded([&] { Edit1Change(); }); });
    connect(CheckBox1, &QCheckBox::toggled, this,
            [this] { pagewren::guarded([&] { CheckBox1Change(); }); });
    connect(Button3, &QPushButton::clicked, this,
            [this] { pagewren::guarded([&] { Button3Click(); }); });
}

void TForm2::openFromMainWindow()
{
    show();
    raise();
    activateWindow();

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

    CheckBox1->setChecked(settings_.StartMode == pagewren::kStartMinimizedInTray);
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
    const QString text = Edit1->text();
    settings_.DiaryFolder = text == folderTextShown_ ? folderBytesShown_ : text.toStdString();
    emit diaryFolderChanged();
}

void TForm2::CheckBox1Change()
{
    settings_.StartMode =
        CheckBox1->isChecked() ? pagewren::kStartMinimizedInTray : pagewren::kStartNormal;
}

void TForm2::Button3Click()
{
    if (Form3)
        Form3->showAbout();
}

void TForm2::colorPicked(const ColorPicker* box, std::int32_t storedIndex,
                         pagewren::ColorValue storedColor, void (TForm2::*handler)())
{
    if (box->currentIndex() == storedIndex && box->colorValue() == storedColor)
        return;
    pagewren::guarded([&] { (this->*handler)(); });
}

void TForm2::fontSizePicked(int row)
{
    if (row < 0)
        return;
    const bool textShowsItem = ComboBox1->currentText() == ComboBox1->itemText(row);
    if (textShowsItem && row == settings_.FontSizeIndex &&
        fontSizeOfItem(*ComboBox1, row) == settings_.FontSize)
        return;
    pagewren::guarded([&] { ComboBox1Change(); });
}

void TForm2::showEvent(QShowEvent* event)
{
    // Every time the window comes back from hidden, not when the desktop
    // merely re-maps it.
    if (!event->spontaneous())
        centreOnPrimaryScreen();
    QWidget::showEvent(event);
}

void TForm2::centreOnPrimaryScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}
