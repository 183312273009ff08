#pragma once

// How a category's colour is drawn: the colour of its code (slate grey for a code that does not
// read), the dot that shows it in lists, and the picker of the category form and picker.

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tarlex::ui {

// The opaque colour of a code; the neutral slate grey 0xFF64748B for an absent, malformed or
// short one.
QColor parseHexColor(const std::optional<QString>& code);

// A filled circle in the category's colour.
class CategoryDot final : public QWidget {
public:
    explicit CategoryDot(const QString& code, int diameter = 12, QWidget* parent = nullptr);
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// One choice of the picker: a 40-pixel circle in a 44 by 44 tap area, ringed and checked when
// it is the selected one.
class CategorySwatch final : public QAbstractButton {
public:
    CategorySwatch(const QString& code, bool selected, QWidget* parent = nullptr);
    const QString& code() const { return m_code; }
    bool selected() const { return isChecked(); }
    QSize sizeHint() const override { return { 44, 44 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // A tap reports the choice; the owner shows the new selection by building the picker again.
    void nextCheckState() override { }

private:
    QString m_code;
    QColor m_color;
};

// The palette as wrapping swatches, with a selected code outside the palette first. Tapping a
// choice reports its code as listed; `label` names the choice at a position counted from 1
// for assistive technology (the forms pass catalogColorOption).
class CategoryColorPicker final : public QWidget {
public:
    CategoryColorPicker(const QString& selected, std::function<void(const QString&)> onPicked,
        std::function<QString(int)> label, QWidget* parent = nullptr);
    // The swatches in the order shown.
    QList<CategorySwatch*> swatches() const;

private:
    std::function<void(const QString&)> m_onPicked;
};

// Puts a picker for `selected` into `host`'s layout in place of `previous` (none the first
// time). A pick reaches `onPicked` once the tap that made it is over, so that the owner may put
// a new picker in its place from there; nothing is reported once `host` is gone.
CategoryColorPicker* placeColorPicker(
    QWidget* host, QWidget* previous, const QString& selected, std::function<void(const QString&)> onPicked);

} // namespace tarlex::ui
