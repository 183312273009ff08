#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QVariantAnimation;

namespace tarlex::ui {

struct KChoicePillOptions {
    bool selected = false;
    // None makes the pill disabled.
    std::function<void()> onTap {};
    QString label {};
    // Shown before the label while not selected: an icon, or else a colour dot.
    std::optional<char32_t> leadingIcon {};
    std::optional<QColor> leadingDot {};
    // A count or a short text after the label.
    QString trailing {};
    // One choice of a single-choice group (told to assistive technologies only).
    bool exclusive = false;
};

// A pill with which a user picks one value out of a few. Selected, it is filled with the
// primary colour and shows a check mark in place of its leading element.
class KChoicePill final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KChoicePill)

public:
    explicit KChoicePill(KChoicePillOptions options, QWidget* parent = nullptr);

    // The options it was built with; the label it shows is its text(), which follows a language
    // switch.
    const KChoicePillOptions& options() const { return m_options; }
    void setSelected(bool selected);
    bool selected() const { return m_options.selected; }
    // Whether the check mark stands at the start now (the mark's own key is "choice-check").
    bool checkShown() const { return m_options.selected; }
    // 0.45 for a pill that is neither selected nor enabled, else 1.
    double opacity() const;
    // The fill it draws with once any change has run its course.
    QColor fillColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override { }

private:
    bool hasLeading() const;

    KChoicePillOptions m_options;
    double m_progress = 0; // 0 unselected .. 1 selected, animated
    QVariantAnimation* m_animation = nullptr;
};

// The last pill of a group, which creates a new value.
class KAddPill final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KAddPill)

public:
    KAddPill(QString label, char32_t icon, std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t m_icon;
};

// The line above a group of pills: its title and, at the end, the chosen value.
class KChoiceHeader final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KChoiceHeader)

public:
    KChoiceHeader(const QString& title, const QString& summary, bool empty, std::optional<QColor> dot = std::nullopt,
        QWidget* parent = nullptr);
};

// The check mark in the corner of a selectable card ("mark-on" or "mark-off").
class ChoiceMark final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChoiceMark)

public:
    explicit ChoiceMark(bool selected, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool selected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected;
};

} // namespace tarlex::ui
