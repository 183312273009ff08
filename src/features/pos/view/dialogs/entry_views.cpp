/*
 * Draws the values of the keypad dialogs: a figure that shrinks its font to the width it is given,
 * and a unit price with a total that is replaced as the quantity changes. The figure reports its
 * natural width as a wish but zero as its minimum, so a layout may squeeze it, and painting then
 * works out the scale from the real width. Colours and fonts are read from the parent's theme
 * once, at construction.
 */
#include "features/pos/view/dialogs/entry_views.h"

#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/fonts.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextOption>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarlex::pos {

FitFigure::FitFigure(double size, QWidget* parent)
    : QWidget(parent)
    , m_text(QStringLiteral("0"))
{
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    m_font = ui::tarlexNumericStyle(theme.text().displaySmall).withSize(size).withWeight(700).font();
    m_color = theme.palette().foreground;
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(m_text);
}

void FitFigure::setText(const QString& text)
{
    if (text != m_text) {
        m_text = text;
        setAccessibleName(text);
        // The size hint depends on the text, so the layout has to ask again; a repaint alone would
        // keep the old width.
        updateGeometry();
        update();
    }
}

// For example, a text 200 wide in a widget 150 wide gives 0.75. A text without width gives 1,
// which also avoids dividing by zero.
double FitFigure::scale() const
{
    const double natural = QFontMetricsF(m_font).horizontalAdvance(m_text);
    return natural <= width() || natural <= 0 ? 1.0 : width() / natural;
}

QSize FitFigure::sizeHint() const
{
    const QFontMetricsF metrics(m_font);
    // Rounded up with 2 pixels to spare, so that a fraction lost in whole pixels does not scale
    // the text down: an advance of 80.3 asks for 83.
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text))) + 2,
        static_cast<int>(std::ceil(metrics.height())));
}

QSize FitFigure::minimumSizeHint() const
{
    // Zero width lets the layout make the figure narrower than its text, which is what brings
    // `scale` below 1. The height stays that of the full-size font, so the row does not jump when
    // the text shrinks.
    return QSize(0, sizeHint().height());
}

void FitFigure::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = m_font;
    if (const double factor = scale(); factor < 1.0) {
        font = ui::fittedFont(m_font, factor);
    }
    painter.setFont(font);
    painter.setPen(m_color);
    QTextOption option(ui::endAlignment(layoutDirection()) | Qt::AlignVCenter);
    // The alignment follows the layout's direction while the text itself runs left to right, so
    // digits and point keep their order in a right-to-left language.
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    painter.drawText(QRectF(rect()), m_text, option);
}

FitFigure* entryFigure(QWidget* parent, double size)
{
    auto* figure = new FitFigure(size, parent);
    figure->setObjectName(QStringLiteral("number-entry-value"));
    return figure;
}

QString figureText(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("0") : text;
}

RunningPrice::RunningPrice(int64_t unitPriceMinor, QString currency, std::optional<QString> unitLabel, QWidget* parent)
    : QWidget(parent)
    , m_currency(std::move(currency))
{
    setObjectName(QStringLiteral("pos-running-price"));
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const AppLocalizations texts = ui::catalogueOf(parent);
    const QString price = ui::defaultMoneyFormat(parent, unitPriceMinor, m_currency);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_price = ui::plainTextLabel(unitLabel ? texts.posPricePerUnit(price, *unitLabel) : price,
        theme.text().bodySmall.withColor(theme.palette().mutedForeground), this);
    m_price->setObjectName(QStringLiteral("pos-running-unit-price"));
    column->addWidget(m_price);
    m_totalHolder = new QWidget(this);
    auto* row = new QHBoxLayout(m_totalHolder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    column->addWidget(m_totalHolder);
    // `m_total` starts at -1, so this 0 counts as a change and the first amount is built.
    setTotal(0);
}

QString RunningPrice::priceText() const
{
    return m_price->text();
}

void RunningPrice::setTotal(int64_t totalMinor)
{
    if (totalMinor == m_total) {
        return;
    }
    m_total = totalMinor;
    // The amount is made anew for each new total. Deleting the old widget also takes it out of the
    // row's layout, and on the first call the pointer is null, which delete accepts.
    delete m_totalText;
    auto* amount = new ui::MoneyText(
        { .minor = totalMinor, .currency = m_currency, .size = ui::MoneySize::title }, m_totalHolder);
    amount->setObjectName(QStringLiteral("pos-running-total"));
    m_totalText = amount;
    m_totalHolder->layout()->addWidget(amount);
}

} // namespace tarlex::pos
