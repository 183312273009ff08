#pragma once

#include <QProxyStyle>

class QApplication;
class QStyleOptionButton;

namespace tarlex::ui {

// The look of the standard Qt controls in the theme of the part of the window they sit in:
// buttons, fields, check boxes, radio buttons, scroll bars, progress bars, tool tips and
// menus, over Fusion for everything the theme leaves alone. A QPushButton draws as the
// outlined button unless its "tarlexButton" property names another kind ("filled", "text",
// "icon") or it is flat (a text button); a field with "tarlexError" set draws its error
// outline.
class TarlexStyle final : public QProxyStyle {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TarlexStyle)

public:
    TarlexStyle();

    void drawPrimitive(
        PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override;
    void drawControl(
        ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
        const QWidget* widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override;
    int styleHint(
        StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const override;
    QSize sizeFromContents(
        ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const override;
    // A menu speaks in the page's body text and colours, its entries as tall as a finger needs,
    // its window cut to its rounded shape; a plain
    // tool button, check box or radio button takes the window's focus ring.
    using QProxyStyle::polish;
    void polish(QWidget* widget) override;
    using QProxyStyle::unpolish;
    void unpolish(QWidget* widget) override;
    // Every label and button text is laid out in the direction of the language (the widget's)
    // rather than by its first letter, unless it is wholly in the other script; the
    // alignment follows that direction.
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
        const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;

protected:
    // Cuts a menu's window to its rounded shape whenever it is sized.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A push button's icon and text right to left, the icon on the start (right) side.
    void drawRightToLeftIconLabel(const QStyleOptionButton& button, QPainter& painter, const QWidget* widget) const;
};

// Makes TarlexStyle the application's style (the application owns it).
void installTarlexStyle(QApplication& application);

} // namespace tarlex::ui
