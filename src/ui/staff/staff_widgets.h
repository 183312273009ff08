#pragma once

// Small controls of the staff screens that the kit does not have: a labelled switch row, a
// two-segment choice, a selectable role card and a tinted note.

#include "ui/controls/state_views.h"
#include "ui/controls/switch.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace tarlex::staff {

// A row at least 48 high with a title and a switch at its end, read as one element; a tap
// anywhere on it clicks it.
class ToggleRow final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToggleRow)

public:
    ToggleRow(const QString& title, QWidget* parent = nullptr);
    ui::KSwitch* toggle() const { return m_switch; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override { }

private:
    ui::KSwitch* m_switch;
};

// One segment of a two-way choice; the choice itself is a row of two.
class SegmentButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SegmentButton)

public:
    SegmentButton(const QString& label, std::optional<char32_t> icon, bool first, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override { }

private:
    std::optional<char32_t> m_icon;
    bool m_first;
};

// A rounded card with a radio mark, a title and a muted hint under it.
class RoleOptionCard final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoleOptionCard)

public:
    RoleOptionCard(const QString& title, const QString& hint, bool selected, QWidget* parent = nullptr);
    bool selected() const { return isChecked(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override { }
};

// A note inside a form: an icon and a text in the colours of a status tone.
class InfoNote final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InfoNote)

public:
    InfoNote(ui::StatusTone tone, char32_t icon, const QString& text, QWidget* parent = nullptr);
    ui::StatusTone tone() const { return m_tone; }
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ui::StatusTone m_tone;
    QLabel* m_text;
};

} // namespace tarlex::staff
