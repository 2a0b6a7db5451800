// The start-up floor: a plain Qt Widgets window with the diary's main window
// controls at the same places and the same caption and client size, and
// nothing else (no settings, no entry, no tray icon, no other windows). The
// start-up benchmark compares the diary against this program.
#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Pagewren"));
    window.resize(709, 344);

    auto* calendar = new QCalendarWidget(&window);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    calendar->setGeometry(488, 20, 197, 160);

    auto* editor = new QPlainTextEdit(&window);
    editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor->setGeometry(16, 20, 450, 300);

    auto* save = new QPushButton(QStringLiteral("Save"), &window);
    save->setGeometry(488, 200, 75, 25);

    auto* label = new QLabel(QStringLiteral("Label1"), &window);
    QFont labelFont = label->font();
    labelFont.setPixelSize(12);
    label->setFont(labelFont);
    label->move(488, 232);
    label->adjustSize();
    label->hide();

    auto* hide = new QPushButton(QStringLiteral("."), &window);
    hide->setGeometry(488, 295, 40, 25);
    auto* about = new QPushButton(QStringLiteral("?"), &window);
    about->setGeometry(645, 295, 40, 25);

    // Placed where the diary places its window, so both map under the same conditions.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        window.move(area.x() + (area.width() - window.width()) / 2,
                    area.y() + (area.height() - window.height()) / 2);
    }
    window.show();
    return QApplication::exec();
}
