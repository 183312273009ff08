#pragma once

// The small controls of the till's layout designer: the preset cards with their miniature
// drawings, a row of equal segments, the size stepper's buttons and a switch row.

#include "features/pos/state/pos_design.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace tarlex::ui {
class KSwitch;
}

namespace tarlex::pos::designer {

// A miniature of a preset on the background colour: rows of a name and a price bar for the
// list, two rows of three small tiles for the standard layout, two large tiles for pictures.
// Decoration only, so it is hidden from accessibility.
class Sketch final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Sketch)

public:
    explicit Sketch(PosPreset preset, QWidget* parent = nullptr);
    PosPreset preset() const { return m_preset; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PosPreset m_preset;
};

// One preset to choose: its sketch above its label (at most two lines). Selected it is
// filled with a soft primary tint and outlined in the primary colour. Element key
// "pos-preset-<name>".
class PresetCard final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PresetCard)

public:
    PresetCard(PosPreset preset, const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);

    PosPreset preset() const { return m_preset; }
    bool selected() const { return isChecked(); }
    void setSelected(bool selected);
    // The label as drawn in the card's present width: at most two lines, the second cut with
    // an ellipsis when the label needs more.
    QStringList shownLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override { }

private:
    QStringList linesFor(int width) const;

    PosPreset m_preset;
    QString m_label;
    Sketch* m_sketch;
};

struct SegmentItem {
    int value = 0;
    // The value's text form; the segment's element key is "seg-" followed by it.
    QString key;
    QString label;
    std::optional<char32_t> icon {};
};

// A row of equal segments on the muted surface; the selected one is raised. A tap on an
// unselected segment reports its value; the selected one and a disabled row take none. A
// disabled row is drawn at half opacity.
class Segments final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Segments)

public:
    Segments(std::vector<SegmentItem> items, std::function<void(int)> onChange, QWidget* parent = nullptr);

    int selected() const { return m_selected; }
    void setSelected(int value);
    // The opacity the row is drawn at.
    double opacity() const { return isEnabled() ? 1.0 : 0.5; }
    QAbstractButton* segment(int value) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::vector<SegmentItem> m_items;
    std::vector<QAbstractButton*> m_buttons;
    std::function<void(int)> m_onChange;
    int m_selected = -1;
};

// A 48 × 48 outlined icon button; without an action it is disabled.
class StepButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StepButton)

public:
    StepButton(char32_t icon, const QString& tooltip, QWidget* parent = nullptr);
    void setAction(std::function<void()> action);

    QSize sizeHint() const override { return { 48, 48 }; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    char32_t m_icon;
    std::function<void()> m_action;
    bool m_hovered = false;
};

// The title, an optional muted subtitle under it and a switch at the end; the whole row, at
// least 48 high, is one touch target that reports the negated value, and one element for
// accessibility.
class SwitchRow final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SwitchRow)

public:
    SwitchRow(const QString& title, std::function<void(bool)> onChange, QWidget* parent = nullptr);

    bool value() const { return isChecked(); }
    void setValue(bool value);
    // None hides the subtitle.
    void setSubtitle(const std::optional<QString>& subtitle);
    bool subtitleShown() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override { }

private:
    QLabel* m_title;
    QLabel* m_subtitle;
    ui::KSwitch* m_switch;
    std::function<void(bool)> m_onChange;
};

// The five dots of the item size: the first `size` filled in the primary colour, the rest in
// the muted surface colour.
class SizeDots final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SizeDots)

public:
    explicit SizeDots(QWidget* parent = nullptr);
    int size() const { return m_size; }
    void setSize(int size, const QString& accessibleLabel);

    QSize sizeHint() const override { return { 5 * 12 + 4 * 8, 48 }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size = 0;
};

} // namespace tarlex::pos::designer
