/*
 * Lays out a tappable customer row as a button whose children show the content while the button
 * itself paints just the highlight behind them. The constructor reads the customer once, so a
 * changed name or balance needs a new row. The phone line and the amount owed are created only
 * when there is something to show, and the null label left otherwise is what the text getter
 * tests. The name gives way first when space is short.
 */
#include "features/customers/face/customer_picker_row.h"

#include "core/format/phone.h"
#include "ui/catalogue.h"
#include "ui/controls/avatar.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/money_text.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace tarlex::ui {

namespace {

constexpr int kPickerRowAvatar = 36;
constexpr int kPickerRowMinHeight = 56;

// A name on one line, cut with an ellipsis when the row is too narrow for it.
class PickerRowName final : public QWidget {
public:
    PickerRowName(QString text, const TarlexTextStyle& style, QWidget* parent)
        : QWidget(parent)
        , m_text(std::move(text))
        , m_font(style.font())
        , m_color(style.color)
    {
        // Ignored drops the text's width from the layout's demands, so a long name shrinks and is
        // cut instead of widening the row. The height stays that of the font.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setAccessibleName(m_text);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(m_font);
        return { metrics.horizontalAdvance(m_text), metrics.height() };
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(m_font);
        painter.setPen(m_color);
        const QString shown = QFontMetrics(m_font).elidedText(m_text, Qt::ElideRight, width());
        // visualAlignment turns left into right in a right-to-left row and fixes the result as
        // absolute. The name thus sits at the row's start side whatever its own script: an Arabic
        // name in a left-to-right row is still drawn at the left.
        painter.drawText(rect(),
            static_cast<int>(Qt::AlignVCenter | QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft)), shown);
    }

private:
    QString m_text;
    QFont m_font;
    QColor m_color;
};

} // namespace

CustomerPickerRow::CustomerPickerRow(
    const CustomerWithBalance& customer, const QString& currency, std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("customer-row-") + customer.customer.id);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(customer.customer.name);
    const TarlexTheme& theme = themeOf(parent);
    const AppLocalizations texts = catalogueOf(parent);
    const QColor muted = theme.palette().mutedForeground;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);
    auto* avatar = new KAvatar(customer.customer.name, kPickerRowAvatar, false, std::nullopt, this);
    // The children let the mouse through, here and below, so that a press anywhere on the row
    // reaches the button itself. A child added later needs the same attribute.
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(avatar);
    auto* lines = new QVBoxLayout();
    lines->setSpacing(2);
    auto* name = new PickerRowName(customer.customer.name, theme.text().titleSmall, this);
    name->setObjectName(QStringLiteral("customer-row-name"));
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    lines->addWidget(name);
    // A phone of nothing but spaces counts as none, which avoids an empty second line under the
    // name.
    if (customer.customer.phone && !customer.customer.phone->trimmed().isEmpty()) {
        auto* phone = new LtrText(
            formatPhone(*customer.customer.phone), { .style = theme.text().bodySmall.withColor(muted) }, this);
        phone->setObjectName(QStringLiteral("customer-row-phone"));
        phone->setAttribute(Qt::WA_TransparentForMouseEvents);
        lines->addWidget(phone);
    }
    row->addLayout(lines, 1);
    // Only the picker's currency is looked at: a debt in another currency, a zero or a credit
    // shows nothing, and `m_owes` stays null.
    if (const int64_t owes = customer.balanceIn(currency); owes > 0) {
        // The layout already puts 12 between items; adding 8 - 12 = -4 brings the gap before the
        // amount to 8.
        row->addSpacing(8 - row->spacing());
        m_owes = plainTextLabel(texts.posCustomerOwes(defaultMoneyFormat(parent, owes, currency)),
            theme.text().bodySmall.withWeight(600), this);
        m_owes->setObjectName(QStringLiteral("customer-row-owes"));
        m_owes->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_owes);
    }
    connect(this, &QAbstractButton::clicked, this, std::move(onTap));
}

QString CustomerPickerRow::owesText() const
{
    return m_owes ? m_owes->text() : QString();
}

QSize CustomerPickerRow::sizeHint() const
{
    const QSize hint = layout()->sizeHint();
    // An avatar of 36 with margins of 8 above and below comes to 52, which is raised to 56. Taller
    // text lines go beyond that.
    return { hint.width(), std::max(hint.height(), kPickerRowMinHeight) };
}

QSize CustomerPickerRow::minimumSizeHint() const
{
    // Width 0 lets a narrow list squeeze the row, while the full height is kept so that the lines
    // are not cut off.
    return { 0, sizeHint().height() };
}

void CustomerPickerRow::paintEvent(QPaintEvent*)
{
    // At rest nothing is filled and the parent's background shows through.
    if (!(underMouse() || hasFocus() || isDown()))
        return;
    const TarlexPalette& p = paletteOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    // Pressed takes the stronger tint, 0.08; hover and keyboard focus share 0.05.
    painter.fillPath(shape, p.tint(p.foreground, isDown() ? 0.08 : 0.05));
}

} // namespace tarlex::ui
