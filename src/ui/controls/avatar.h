#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

#include <optional>

namespace tarlex::ui {

// The first letter of one word; for a word that begins with the Arabic definite article
// (ALEF, LAM and at least one more letter) the letter after it.
QString initialOfWord(const QString& word);
// The initials of the first two words, upper case, joined by a zero-width non-joiner so
// that two Arabic letters stay apart; "?" for a name without words.
QString initialsOfName(const QString& name);
// A colour of six, from a hash over the name's code points exactly as given, so that a
// name has the same colour on every device.
QColor avatarColor(const QString& name);

class TarlexTheme;
// The avatar of `name` in `box`: what KAvatar paints, for rows a delegate paints.
void paintAvatar(QPainter& painter, const QRectF& box, const TarlexTheme& theme, const QString& name,
    bool square = false, std::optional<QColor> color = std::nullopt);

// A round (or, for the store, rounded square) badge with a name's initials.
class KAvatar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KAvatar)

public:
    KAvatar(QString name, int size, bool square = false, std::optional<QColor> color = std::nullopt,
        QWidget* parent = nullptr);

    QString initials() const { return initialsOfName(m_name); }
    QColor fill() const { return m_color.value_or(avatarColor(m_name)); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    int m_size;
    bool m_square;
    std::optional<QColor> m_color;
};

} // namespace tarlex::ui
