#pragma once

// The small elements that give the catalog's editing screens one look: the header with its
// back button, the bar at the bottom that holds the save action, a labelled switch row, the
// unit or currency text at the end of an input, and an empty-state area that still scrolls.
// None of them keeps state: every setting comes from the screen that shows them, and none
// calls anything but the action it was given.

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace tarlex::ui {

// A title of at most two lines, the second cut with an ellipsis when the text goes on.
// Screen readers hear it as a heading.
class TwoLineTitle final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TwoLineTitle)

public:
    TwoLineTitle(const QString& text, QWidget* parent);
    const QString& text() const { return m_text; }
    // The lines drawn at the present width.
    QStringList shownLines() const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList linesFor(int width) const;
    QString m_text;
};

// The back arrow (pointing to the start side) with the "Back" tooltip ("editor-back").
class BackButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackButton)

public:
    explicit BackButton(QWidget* parent);
    // The glyph drawn now: mirrored in right-to-left layouts.
    char32_t glyph() const;
    QSize sizeHint() const override { return { 40, 40 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One row: the back button, 8 pixels, and the title in the small headline style.
class EditorHeader final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EditorHeader)

public:
    EditorHeader(const QString& title, std::function<void()> onBack, QWidget* parent);
    BackButton* backButton() const { return m_back; }
    TwoLineTitle* title() const { return m_title; }

private:
    BackButton* m_back = nullptr;
    TwoLineTitle* m_title = nullptr;
};

// The bar along the bottom of an editor: the surface with a thin line on top, the content at
// the end side of a column at most 760 wide centred in the bar; 12 above and below, and 16, 24
// or 32 at the sides by the window's form factor. The bar grows with its content (a line that
// shows above the button), so that the button keeps its size and its place at the bottom.
class SaveBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SaveBar)

public:
    // Takes `content` over as its child.
    SaveBar(QWidget* content, QWidget* parent);
    QWidget* content() const { return m_content; }
    int sideInset() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    QWidget* m_content;
};

// The switch drawn at the end of a SwitchRow; the row takes its taps.
class SwitchMark final : public QWidget {
public:
    SwitchMark(bool on, QWidget* parent);
    bool isOn() const { return m_on; }
    QSize sizeHint() const override { return { 44, 24 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_on;
};

// A row at least 48 high: the title (and a muted subtitle under it), 12 pixels, the switch.
// A tap anywhere asks for the opposite value; the row shows a new value only when the screen
// builds it with one. Read by screen readers as one checkable element.
class SwitchRow final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SwitchRow)

public:
    SwitchRow(const QString& title, const std::optional<QString>& subtitle, bool value,
        std::function<void(bool)> onChanged, QWidget* parent);
    bool value() const { return m_value; }
    SwitchMark* mark() const { return m_mark; }
    QLabel* titleLabel() const { return m_title; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override { }
    void nextCheckState() override { }

private:
    bool m_value;
    QLabel* m_title = nullptr;
    SwitchMark* m_mark = nullptr;
};

// The muted text at the end of an input (a unit name, a currency code), 44 high, 12 pixels
// clear of the end; written left to right when `ltr` is set.
class FieldSuffixText final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FieldSuffixText)

public:
    FieldSuffixText(const QString& text, bool ltr, QWidget* parent);
    bool leftToRight() const { return m_ltr; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void placeMargins();
    bool m_ltr;
};

// A scrolling area whose content stands centred in a box at least as tall as the area, so an
// empty-state message sits in the middle of a tall screen and still scrolls on a short one.
class ScrollableEmpty final : public QScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScrollableEmpty)

public:
    ScrollableEmpty(QWidget* content, QWidget* parent);
    QWidget* content() const { return m_content; }
    // Without a bound from its parent: the content's own height.
    QSize sizeHint() const override;

private:
    QWidget* m_content;
};

} // namespace tarlex::ui
