#pragma once

#include "storage/app_settings.h"

#include <QComboBox>

// A pick-only list of the named colours: each row shows a swatch of the
// colour followed by its caption. The rows are kNamedColors in order, so a
// row number is directly a colour index of the settings record.
class ColorPicker final : public QComboBox {
    Q_OBJECT
public:
    explicit ColorPicker(QWidget* parent = nullptr);

    // The colour number of the current row (row 0 when nothing else was set).
    pagewren::ColorValue colorValue() const;

    // Moves to `row` without firing any change signal; a row outside the list
    // is ignored and the picker keeps what it showed. Returns whether it moved.
    bool setRowQuietly(int row);

    static constexpr int kRowHeight = 16;
    static constexpr int kSwatchWidth = 14;
    static constexpr int kSwatchInset = 3;

protected:
    void paintEvent(QPaintEvent* event) override;
};
