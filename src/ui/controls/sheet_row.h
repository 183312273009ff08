#pragma once

// The tappable row of the till's choice sheets (held carts, line actions, approvers, tables):
// a leading part, a title and an optional subtitle on one line each, cut with an ellipsis,
// and an optional trailing part, at least 56 high. A marked row is tinted with the accent
// colour and ends with a check mark; a danger row draws its icon and title in the danger
// colour.

#include <QAbstractButton>
#include <QString>

#include <optional>

class QLabel;

namespace tarlex::pos {

struct SheetRowOptions {
    // A glyph of the icon font for the leading place; ignored when `leading` is given.
    std::optional<char32_t> icon {};
    // A widget of the caller's for the leading place (a square, an avatar); the row adopts it.
    QWidget* leading = nullptr;
    QString title {};
    QString subtitle {};
    // Adopted by the row and put at its end.
    QWidget* trailing = nullptr;
    bool selected = false;
    bool danger = false;
    bool muteIcon = false;
};

class SheetRow final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SheetRow)

public:
    explicit SheetRow(SheetRowOptions options, QWidget* parent = nullptr);

    QString title() const { return m_options.title; }
    QString subtitle() const { return m_options.subtitle; }
    bool selected() const { return m_options.selected; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();
    void align();
    void colour();

    SheetRowOptions m_options;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_check = nullptr;
};

// Gives a sheet's content holder the language and direction of the till it is opened from:
// the holder is not in the window yet while its content is built.
void adoptContextLanguage(QWidget& holder, const QWidget* context);

// A small heading inside a sheet's list, in the secondary colour with room above it.
QWidget* sheetSectionHeading(const QString& text, QWidget* parent);

} // namespace tarlex::pos
