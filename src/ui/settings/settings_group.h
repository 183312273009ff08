#pragma once

// A titled group of settings rows in one card, and the row that leads to one setting or
// screen: a tinted icon, the title with an optional second line, an optional badge and, when
// it can be tapped, a chevron towards the end of the line.

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;

namespace tarlex::ui {

// The one-pixel line between two rows of a group, starting `indent` from the start edge.
class SettingsDivider final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsDivider)

public:
    explicit SettingsDivider(int indent, QWidget* parent = nullptr);
    int indent() const { return m_indent; }
    // The drawn line in the divider's coordinates.
    QRect line() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_indent;
};

class SettingsGroup final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsGroup)

public:
    static constexpr int kDividerIndent = 68;

    // Takes the children over, shown in the given order.
    SettingsGroup(const QString& title, std::vector<QWidget*> children, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QWidget* card() const { return m_card; }
    std::vector<SettingsDivider*> dividers() const;

private:
    QLabel* m_title;
    QWidget* m_card;
};

struct SettingsTileOptions {
    char32_t icon = 0;
    QString title {};
    QString subtitle {};
    // Shown in the subtitle's place when given (a summary with data of its own, a value in
    // another direction, a coloured status); it wins over `subtitle`. The tile takes it over.
    QWidget* subtitleWidget = nullptr;
    // A StatusBadge after the texts; the tile takes it over.
    QWidget* badge = nullptr;
    // Without it the tile is shown but does nothing.
    std::function<void()> onTap {};
};

class SettingsTile final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsTile)

public:
    static constexpr int kMinHeight = 64;

    explicit SettingsTile(SettingsTileOptions options, QWidget* parent = nullptr);

    bool tappable() const { return static_cast<bool>(m_options.onTap); }
    QLabel* titleLabel() const { return m_title; }
    // The shown second line: the subtitle widget, the subtitle's label, or none.
    QWidget* subtitleShown() const { return m_subtitle; }
    QWidget* badge() const { return m_options.badge; }
    // The chevron ("settings-tile-chevron"), none without a tap callback, and the glyph it shows.
    QLabel* chevron() const { return m_chevron; }
    char32_t chevronGlyph() const;
    // The texts read as one by assistive technologies.
    QString spokenText() const;

    void tap();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeMargins();

    SettingsTileOptions m_options;
    QLabel* m_title = nullptr;
    QWidget* m_subtitle = nullptr;
    QLabel* m_chevron = nullptr;
    bool m_hovered = false;
    bool m_pressed = false;
};

} // namespace tarlex::ui
