#pragma once

// The tappable line of every printer and choice in the add printer flow, and the small parts
// its lists share: the back link, a heading with a hint, and a note.

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace tarlex::printer_settings {

// At least 56 high: the icon in a small rounded box, the title (two lines at most), the muted
// subtitle, and a chevron at the end that follows the reading direction.
class PrinterEntryTile final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrinterEntryTile)

public:
    PrinterEntryTile(char32_t icon, const QString& title, const std::optional<QString>& subtitle,
        std::function<void()> onTap, QWidget* parent = nullptr);

    QString title() const;
    std::optional<QString> subtitle() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    void elide();
    // The chevron and the texts' side follow the reading direction, also after a switch.
    void followDirection();

    QLabel* m_titleLabel = nullptr;
    QLabel* m_subtitleLabel = nullptr;
    QLabel* m_chevron = nullptr;
};

// A tertiary button at the start of the line with a back arrow toward the start of the
// reading direction.
QWidget* makeBackLink(const QString& caption, std::function<void()> onBack, QWidget* parent);

// A group heading: small muted icon, title marked as a heading, an optional busy mark (and
// text), and the hint under it.
QWidget* makeGroupHeading(
    char32_t icon, const QString& title, const QString& hint, bool busy, const QString& busyText, QWidget* parent);

// A small icon and a text in the small body style; the error form is in the error colour.
QWidget* makeNote(const QString& text, bool error, QWidget* parent);

// Wrapped text keeps to the start of the reading direction, also when it begins with a
// left-to-right word (an address, "A4").
void alignToStart(QLabel* label, const QWidget* directionOf);

// A small spinning progress mark.
QWidget* makeSpinner(QWidget* parent);

} // namespace tarlex::printer_settings
