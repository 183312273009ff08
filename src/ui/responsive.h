#pragma once

#include "ui/tarlex_palette.h"

#include <QColor>
#include <QMargins>
#include <QWidget>

#include <functional>

namespace tarlex::ui {

// The three layouts a screen chooses between by the width it gets.
enum class FormFactor { compact, medium, expanded };

// Compact below 600 logical pixels, medium below 1024, expanded from 1024; a width that is
// not a number counts as expanded.
FormFactor formFactorOf(double width);
// Of the whole window: for decisions that depend on it (sheets against dialogs, menus).
FormFactor windowFormFactor(const QWidget* context);

// Builds its content by the form factor of the width it is given, and builds it again
// when a resize crosses a breakpoint. The builder makes the content as a child of the
// given parent.
class ResponsiveBuilder final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResponsiveBuilder)

public:
    using Builder = std::function<QWidget*(QWidget& parent, FormFactor formFactor)>;
    explicit ResponsiveBuilder(Builder builder, QWidget* parent = nullptr);

    FormFactor formFactor() const { return m_formFactor; }
    QWidget* content() const { return m_content; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild(FormFactor formFactor);

    Builder m_builder;
    FormFactor m_formFactor = FormFactor::expanded;
    QWidget* m_content = nullptr;
    bool m_built = false;
};

// Lays its child out at most `maxWidth` wide, placed by `alignment` inside the space it gets;
// start and end follow the layout direction.
class ContentWidth final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContentWidth)

public:
    ContentWidth(int maxWidth, Qt::Alignment alignment, QWidget* child, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_maxWidth;
    Qt::Alignment m_alignment;
    QWidget* m_child;
};

// Gives a widget just made inside its parent the parent's inner size, which a layout without
// margins gives it: a screen that builds by its width then builds once, at the size it shows
// at, instead of first at a new widget's default 100 pixels and again at its first layout.
void startAtParentSize(QWidget& widget);

// Gives a widget just made and not yet shown the events its first show would bring, now and
// top down: its pending resize (a widget that builds by its width builds then), its layout's
// placing of its children, and the same for each child. What is made inside it afterwards
// (a screen in a frame's content area) can then start at the size it will show at.
void layOutBeforeShowing(QWidget& widget);

// Margins given by the start and end sides: Qt layouts take left and right as they stand,
// also in right-to-left layouts.
QMargins directionalMargins(Qt::LayoutDirection direction, int start, int top, int end, int bottom);

// The start side as an absolute alignment. A label aligns a Latin text by the text's own
// direction unless told otherwise, also in a right-to-left layout; and a painter on the screen
// mirrors a plain left or right by the application's direction, so a side chosen for the
// direction must be absolute or it is mirrored twice.
Qt::Alignment startAlignment(Qt::LayoutDirection direction);
// The end side, absolute for the same reasons.
Qt::Alignment endAlignment(Qt::LayoutDirection direction);

// How the operating system's status and navigation bars are coloured for a theme. The
// desktop draws no such bars; the style is computed for the platforms that do.
struct SystemBarStyle {
    QColor statusBarColor {};
    bool statusBarLightBrightness = true;
    bool statusBarDarkIcons = true;
    QColor navigationBarColor {};
    QColor navigationDividerColor {};
    bool navigationBarDarkIcons = true;
    bool navigationBarContrastEnforced = true;

    bool operator==(const SystemBarStyle&) const = default;
};
SystemBarStyle systemBarStyleFor(const TarlexPalette& palette, bool till);

// Page changes: 220 ms in, 140 ms back; the incoming page fades in while it slides up from
// 2 % of its height below its place. With reduced motion it simply appears.
inline constexpr int kPageTransitionMs = 220;
inline constexpr int kPageReverseTransitionMs = 140;
void animatePageIn(QWidget& page);

} // namespace tarlex::ui
