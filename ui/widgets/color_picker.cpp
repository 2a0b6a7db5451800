/*
 * Shows the named colours as a drop-down in which the open list and the closed field share one
 * row-painting routine. In both places the style first draws its background or frame with the text
 * removed, and the routine then adds swatch and caption on top. Items are added in table order, so
 * a combo box row doubles as an index into the colour table.
 */
#include "ui/widgets/color_picker.h"

#include "ui/widgets/color_table.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include <algorithm>

namespace {

using pagewren::kNamedColors;

constexpr int kCaptionGap = 4;
constexpr int kRightMargin = 4;

// A combo box with nothing selected reports row -1, which fails this test; it stands before the
// table lookups that take a row from outside.
bool isRow(int row)
{
    return row >= 0 && row < static_cast<int>(kNamedColors.size());
}

// 3 + 14 + 4 puts the caption 21 pixels from the row's left edge. Painting and both width
// calculations use this, so they agree.
int captionLeft()
{
    return ColorPicker::kSwatchInset + ColorPicker::kSwatchWidth + kCaptionGap;
}

// One row as both the list and the closed picker show it. The swatch takes
// the colour at paint time, so system colours follow the desktop's palette.
void paintColorRow(QPainter& painter, const QRect& row, int index, const QColor& textColor,
                   const QFontMetrics& metrics)
{
    if (!isRow(index))
        return;
    const pagewren::NamedColor& named = kNamedColors[static_cast<std::size_t>(index)];
    const int inset = ColorPicker::kSwatchInset;
    // In a row 16 high the swatch is 14 wide and 10 high.
    const QRect swatch(row.left() + inset, row.top() + inset, ColorPicker::kSwatchWidth,
                       row.height() - 2 * inset);

    painter.save();
    painter.fillRect(swatch, pagewren::toQColor(named.value));
    // The outline keeps white and the window colours visible on any background.
    painter.setPen(textColor);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size; the adjustment
    // keeps the outline on the swatch's own edge.
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));

    const QRect captionRect(row.left() + captionLeft(), row.top(),
                            row.width() - captionLeft() - kRightMargin, row.height());
    const QString caption =
        metrics.elidedText(QString::fromLatin1(named.caption), Qt::ElideRight, captionRect.width());
    painter.drawText(captionRect, Qt::AlignLeft | Qt::AlignVCenter, caption);
    painter.restore();
}

// Replaces the list's normal row drawing but leaves selection and hover effects to the style.
class ColorRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem background(option);
        initStyleOption(&background, index);
        // With text and icon emptied, the style paints only the background; otherwise the caption
        // would appear twice, once under the swatch.
        background.text.clear();
        background.icon = QIcon();
        const QWidget* widget = background.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

        const bool selected = option.state & QStyle::State_Selected;
        // This colour also draws the swatch's outline, so both change together when the row is
        // highlighted.
        const QColor text = option.palette.color(
            QPalette::Active, selected ? QPalette::HighlightedText : QPalette::Text);
        paintColorRow(*painter, option.rect, index.row(), text, option.fontMetrics);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString caption = index.data(Qt::DisplayRole).toString();
        // The width follows the caption, while the height is fixed whatever the font.
        return {captionLeft() + option.fontMetrics.horizontalAdvance(caption) + kRightMargin,
                ColorPicker::kRowHeight};
    }
};

} // namespace

ColorPicker::ColorPicker(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    setItemDelegate(new ColorRowDelegate(this));
    int widest = 0;
    for (const pagewren::NamedColor& named : kNamedColors) {
        const QString caption = QString::fromLatin1(named.caption);
        addItem(caption);
        widest = std::max(widest, fontMetrics().horizontalAdvance(caption));
    }
    // The closed picker is narrower than the longest captions; the open list
    // shows them whole.
    view()->setMinimumWidth(captionLeft() + widest + kRightMargin + 24);
    setRowQuietly(0);
}

pagewren::ColorValue ColorPicker::colorValue() const
{
    // With no current row, the first table entry answers, so callers get a real colour number.
    const int row = isRow(currentIndex()) ? currentIndex() : 0;
    return kNamedColors[static_cast<std::size_t>(row)].value;
}

bool ColorPicker::setRowQuietly(int row)
{
    if (!isRow(row))
        return false;
    // Blocked until the return, so a handler connected to the change signals doesn't mistake a row
    // set by code for the user's pick.
    const QSignalBlocker quiet(this);
    setCurrentIndex(row);
    return true;
}

void ColorPicker::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The caption is left to paintColorRow, which needs the field free of the style's own text.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);

    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // Centres a row of list height in the field: a field from y 0 with height 20 has its centre at
    // 9, so the row starts at 9 - 8 + 1 = 2 and leaves 2 pixels above and below.
    const QRect row(field.left(), field.center().y() - kRowHeight / 2 + 1, field.width(),
                    kRowHeight);
    // In a field lower than the row, clipping keeps the swatch and caption off the frame.
    painter.setClipRect(field);
    paintColorRow(painter, row, currentIndex(), palette().color(QPalette::ButtonText),
                  fontMetrics());
}
