/*
 * Draws a badge whose initials, and whose colour unless one is given, are computed from the name
 * alone. KAvatar paints through paintAvatar, so a row painted by a delegate gets the same picture
 * as the widget.
 */
#include "ui/controls/avatar.h"

#include "ui/controls/fitted_name.h"
#include "ui/theme_scope.h"

#include <QPainter>
#include <QRegularExpression>

#include <array>

namespace tarlex::ui {

QString initialOfWord(const QString& word)
{
    // Works on code points, so a letter stored as a surrogate pair is not cut in half.
    const QList<uint> points = word.toUcs4();
    if (points.isEmpty()) {
        return {};
    }
    // At least three letters are needed: the article standing alone has nothing after it and gives
    // its own first letter.
    const bool article = points.size() >= 3 && points[0] == 0x0627 && points[1] == 0x0644;
    const char32_t letter = article ? points[2] : points[0];
    return QString::fromUcs4(&letter, 1);
}

QString initialsOfName(const QString& name)
{
    // The Unicode option lets the pattern split at spaces outside ASCII too, such as the no-break
    // space.
    static const QRegularExpression blanks(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    const QStringList words = name.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty()) {
        return QStringLiteral("?");
    }
    QStringList initials;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, words.size()); ++i) {
        initials << initialOfWord(words[i]);
    }
    return initials.join(QChar(0x200C)).toUpper();
}

QColor avatarColor(const QString& name)
{
    static constexpr std::array<QRgb, 6> colours { 0xFF1E40AF, 0xFF2563EB, 0xFF059669, 0xFFD97706, 0xFFDC2626,
        0xFF1E3A5F };
    uint32_t h = 0;
    for (const uint point : name.toUcs4()) {
        // Unsigned overflow wraps in a defined way, so the result does not vary by platform. "AB"
        // gives 65 * 31 + 66 = 2081, and 2081 % 6 = 5 picks the last colour. Adding or reordering
        // colours would recolour existing names.
        h = h * 31u + point;
    }
    return QColor::fromRgba(colours[h % colours.size()]);
}

KAvatar::KAvatar(QString name, int size, bool square, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent)
    , m_name(std::move(name))
    , m_size(size)
    , m_square(square)
    , m_color(color)
{
    setFixedSize(size, size);
    setAccessibleName(m_name);
}

void paintAvatar(QPainter& painter, const QRectF& box, const TarlexTheme& theme, const QString& name, bool square,
    std::optional<QColor> color)
{
    // The painter may belong to a delegate that goes on using it, so its pen, brush and font are
    // restored at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color.value_or(avatarColor(name)));
    if (square) {
        painter.drawRoundedRect(box, 6, 6);
    } else {
        painter.drawEllipse(box);
    }
    TarlexTextStyle style = theme.text().labelLarge.withWeight(600).withSize(0.4 * box.height());
    const QString initials = initialsOfName(name);
    // Two wide letters (Arabic ones most) are made smaller to stand inside the mark.
    painter.setFont(fontToFit(style.font(), initials, int(box.width() * 0.8), 0.5));
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, initials);
    painter.restore();
}

void KAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintAvatar(painter, QRectF(0, 0, m_size, m_size), themeOf(this), m_name, m_square, m_color);
}

} // namespace tarlex::ui
