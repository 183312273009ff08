/*
 * Formats an amount, with an optional converted one, and paints each on a single line that shrinks
 * to fit. format() turns the options into strings, natural() measures them, and arrange() places
 * the boxes for a width. Painting, heightForWidth() and the minimum size all go through arrange(),
 * so the room a layout grants is the room the paint code expects. The language comes from the
 * widget tree, so event() formats again when the control is moved or the language changes.
 */
#include "ui/controls/money_text.h"

#include "core/format/number.h"
#include "core/money/currency.h"
#include "core/money/format.h"
#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/motion.h"
#include "ui/theme_scope.h"

#include <QEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTextOption>

#include <cmath>

namespace tarlex::ui {

namespace {

// Pixels between two amounts side by side. sizeHint() and arrange() must count the same gap, or
// the second amount would drop to its own line at the hinted width.
constexpr double kGap = 8;

QFont fontOf(const TarlexTextStyle& style)
{
    return style.font();
}

} // namespace

MoneySizeMetrics moneySizeMetrics(MoneySize size)
{
    switch (size) {
    case MoneySize::small:
        return { 14, 400, 12 };
    case MoneySize::body:
        return { 16, 400, 14 };
    case MoneySize::large:
        return { 18, 500, 14 };
    case MoneySize::title:
        return { 24, 600, 16 };
    case MoneySize::total:
        return { 40, 700, 20 };
    }
    // Reached only by a value outside the enumerators; it gets the body metrics.
    return { 16, 400, 14 };
}

QString moneyLocaleTag(const QObject* context)
{
    // Starts at the context itself and climbs. Only direct children are searched at each level,
    // since a deep search could pick up the scope of a neighbouring subtree.
    for (const QObject* o = context; o != nullptr; o = o->parent()) {
        if (const auto* scope = o->findChild<const LocalizationScope*>(QString(), Qt::FindDirectChildrenOnly)) {
            return AppLocale::fromTag(scope->catalogue().localeName()).toLanguageTag();
        }
    }
    return QStringLiteral("ar");
}

QString defaultMoneyFormat(const QObject* context, int64_t minor, const QString& currency, bool showSign)
{
    return defaultMoneyFormatIn(moneyLocaleTag(context), minor, currency, showSign);
}

QString defaultMoneyFormatIn(const QString& tag, int64_t minor, const QString& currency, bool showSign)
{
    const SignDisplay sign = showSign ? SignDisplay::exceptZero : SignDisplay::auto_;
    if (tryGetCurrency(currency)) {
        return formatMoney(minor, currency, tag, sign);
    }
    // Without a known currency the number of decimals is unknown too, so 12345 stays a whole count
    // and is not turned into 123.45.
    return formatDecimal(minor, tag, DecimalFormat { .signDisplay = sign }) + u' ' + currency;
}

Qt::LayoutDirection moneyTextDirection(const QString& text)
{
    // Compiled once. The ranges skip the Arabic-Indic digits (0660 to 0669, 06F0 to 06F9) and
    // signs such as the Arabic decimal separator 066B, so a text of such digits alone still reads
    // left to right, while a single Arabic letter anywhere turns the whole text.
    static const QRegularExpression arabic(QStringLiteral(
        "[\\x{0620}-\\x{064A}\\x{066E}-\\x{06D3}\\x{06D5}\\x{06FA}-\\x{06FF}\\x{0750}-\\x{077F}\\x{08A0}-\\x{08FF}"
        "\\x{FB50}-\\x{FDFF}\\x{FE70}-\\x{FEFC}]"));
    return arabic.match(text).hasMatch() ? Qt::RightToLeft : Qt::LeftToRight;
}

MoneyText::MoneyText(MoneyTextOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    format();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Has to follow format(), which fills both m_first and m_fadeText. When text and tone colour
    // are the same, m_fade stays null and fadeProgress() reports 1, so nothing is blended.
    if (const auto& from = m_options.fadeFrom) {
        const bool sameText = m_fadeText == m_first;
        if (!sameText || toneColor(from->tone) != toneColor(m_options.tone)) {
            m_fade = new MotionValue(*this, std::chrono::milliseconds(140), QEasingCurve::Linear, 0);
            m_fade->setTarget(1);
        }
    }
}

double MoneyText::fadeProgress() const
{
    return m_fade ? m_fade->value() : 1;
}

void MoneyText::format()
{
    QString first = defaultMoneyFormat(this, m_options.minor, m_options.currency, m_options.showSign);
    QString second;
    // Both the converted amount and its currency are needed; with one of them missing, m_second
    // stays empty and the control shows one amount.
    if (m_options.approxMinor && m_options.approxCurrency) {
        second = QStringLiteral("≈ ") + defaultMoneyFormat(this, *m_options.approxMinor, *m_options.approxCurrency);
    }
    if (m_options.fadeFrom) {
        m_fadeText
            = defaultMoneyFormat(this, m_options.fadeFrom->minor, m_options.fadeFrom->currency, m_options.showSign);
    }
    // Several of the events that lead here can arrive without a change of language; equal texts
    // then cost no new layout or repaint.
    if (first == m_first && second == m_second) {
        return;
    }
    m_first = std::move(first);
    m_second = std::move(second);
    setAccessibleName(m_second.isEmpty() ? m_first : m_first + u' ' + m_second);
    updateGeometry();
    update();
}

bool MoneyText::event(QEvent* event)
{
    // Built before it was placed in a screen, the control formatted without the screen's
    // language; it formats again where it ends up, and again when the window's language
    // changes while it is shown (an open sheet keeps its controls).
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Polish
        || event->type() == QEvent::LanguageChange) {
        format();
    }
    return QWidget::event(event);
}

// Starts from the theme's figure style, then lays the metrics of the chosen size and the tone
// colour over it; a value set in the caller's adjustments wins over either.
TarlexTextStyle MoneyText::firstStyle() const
{
    const TarlexTheme& theme = themeOf(this);
    const MoneySizeMetrics metrics = moneySizeMetrics(m_options.size);
    const QColor color = toneColor(m_options.tone);
    TarlexTextStyle style = theme.data().numeric;
    style.size = m_options.style.size.value_or(metrics.amountSize);
    style.weight = m_options.style.weight.value_or(metrics.amountWeight);
    style.height = 1.25;
    style.color = m_options.style.color.value_or(color);
    return style;
}

QColor MoneyText::toneColor(MoneyTone tone) const
{
    const TarlexPalette& p = themeOf(this).palette();
    switch (tone) {
    case MoneyTone::normal:
        // The parent's text colour lets an ordinary amount match the text around it on a coloured
        // surface; a control without a parent uses its own palette.
        return (parentWidget() ? parentWidget()->palette() : palette()).color(QPalette::WindowText);
    case MoneyTone::positive:
        return p.successForeground;
    case MoneyTone::negative:
        return p.dangerForeground;
    case MoneyTone::muted:
        return p.mutedForeground;
    }
    return p.foreground;
}

TarlexTextStyle MoneyText::secondStyle() const
{
    const TarlexTheme& theme = themeOf(this);
    TarlexTextStyle style = theme.data().numeric;
    style.size = moneySizeMetrics(m_options.size).secondSize;
    style.height = 1.3;
    style.color = theme.palette().mutedForeground;
    return style;
}

QSizeF MoneyText::natural(const QString& text, const TarlexTextStyle& style) const
{
    const QFont font = fontOf(style);
    for (const std::optional<Measured>& measured : m_measured) {
        // The font is part of the key, so a theme or size that changes it makes the text be
        // measured again.
        if (measured && measured->text == text && measured->font == font) {
            return measured->size;
        }
    }
    const QFontMetricsF metrics(font);
    // Rounded up with one spare pixel, so that fractional advances do not clip the last glyph:
    // 57.3 becomes 59.
    const QSizeF size { std::ceil(metrics.horizontalAdvance(text)) + 1, std::ceil(style.lineHeight()) };
    // The first and the second text each keep a slot of their own.
    m_measured[text == m_first ? 0 : 1] = Measured { text, font, size };
    return size;
}

// Works out boxes as if the layout ran left to right; paintEvent() mirrors them. A text too wide
// is scaled in width but keeps the height of its box: 150 wide in a room of 100 gives a box of 100
// and a scale of 0.67.
MoneyText::Arrangement MoneyText::arrange(double width) const
{
    const QSizeF first = natural(m_first, firstStyle());
    // A width of zero or less keeps the scale at 1, so a control not yet laid out never gets a
    // zero scale, by which paintEvent() would divide.
    const double firstScale = width > 0 && first.width() > width ? width / first.width() : 1;
    Arrangement result { .first = { QRectF(0, 0, std::min(width, first.width()), first.height()), firstScale },
        .second = std::nullopt,
        .height = first.height() };
    if (m_second.isEmpty()) {
        return result;
    }
    const QSizeF second = natural(m_second, secondStyle());
    // With texts of 60 and 40, side by side needs 60 + 8 + 40 = 108; at a width of 100 the second
    // goes under the first.
    const bool besides = !m_options.stacked && first.width() + kGap + second.width() <= width;
    if (besides) {
        const double height = std::max(first.height(), second.height());
        // Lines up the bottoms of the boxes: heights 20 and 16 put the second box at 4.
        result.first.box.moveTop(height - first.height());
        result.second
            = Piece { QRectF(first.width() + kGap, height - second.height(), second.width(), second.height()), 1 };
        result.height = height;
    } else {
        const double scale = width > 0 && second.width() > width ? width / second.width() : 1;
        result.second = Piece { QRectF(0, first.height(), std::min(width, second.width()), second.height()), scale };
        result.height = first.height() + second.height();
    }
    return result;
}

double MoneyText::firstScale() const
{
    return arrange(width()).first.scale;
}

bool MoneyText::secondOnOwnLine() const
{
    const Arrangement a = arrange(width());
    // On its own line the second box starts exactly where the first ends; the half pixel absorbs
    // rounding. Side by side it starts above that edge.
    return a.second && a.second->box.top() >= a.first.box.bottom() - 0.5;
}

QSize MoneyText::sizeHint() const
{
    const QSizeF first = natural(m_first, firstStyle());
    auto whole = [](double w, double h) { return QSize(int(std::ceil(w)), int(std::ceil(h))); };
    if (m_second.isEmpty()) {
        return whole(first.width(), first.height());
    }
    const QSizeF second = natural(m_second, secondStyle());
    if (m_options.stacked) {
        return whole(std::max(first.width(), second.width()), first.height() + second.height());
    }
    return whole(first.width() + kGap + second.width(), std::max(first.height(), second.height()));
}

QSize MoneyText::minimumSizeHint() const
{
    // The text can shrink, so any width will do. The height is taken at width 1, where a second
    // amount always falls below the first, which is the tallest arrangement.
    return { 1, int(std::ceil(arrange(1).height)) };
}

int MoneyText::heightForWidth(int width) const
{
    return int(std::ceil(arrange(width).height));
}

void MoneyText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const Arrangement a = arrange(width());
    // Start side of the surrounding layout: right on a right-to-left screen.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    auto draw = [&](const QString& text, const TarlexTextStyle& style, const Piece& piece) {
        QRectF box = piece.box;
        if (rtl) {
            // Mirrors the box: one from 0 to 60 in a width of 100 moves to 40.
            box.moveLeft(width() - box.right());
        }
        painter.save();
        painter.translate(box.topLeft());
        painter.scale(piece.scale, piece.scale);
        // Scaled down, the text keeps the bottom of its box.
        const double unscaledHeight = box.height();
        // The painter is already scaled, so the shift is divided by the scale. A box 20 high at
        // 0.5 has 10 pixels to spare, which is 20 in scaled units.
        painter.translate(0, (box.height() - box.height() * piece.scale) / piece.scale);
        QFont font = fontOf(style);
        // Tells the first amount by its address, so callers must pass m_first itself and not a
        // copy; the earlier amount and the second one are never struck out.
        font.setStrikeOut(m_options.strikeOut && &text == &m_first);
        painter.setFont(font);
        painter.setPen(style.color);
        // The box is mirrored already, so the absolute left alignment keeps a right-to-left text
        // from being moved a second time.
        QTextOption option(Qt::AlignLeft | Qt::AlignVCenter | Qt::AlignAbsolute);
        option.setTextDirection(moneyTextDirection(text));
        option.setWrapMode(QTextOption::NoWrap);
        // Dividing by the scale gives the text its full natural width again: 100 / 0.67 is 150.
        painter.drawText(QRectF(0, 0, box.width() / piece.scale, unscaledHeight), text, option);
        painter.restore();
    };
    const double progress = fadeProgress();
    if (progress < 1) {
        // The earlier amount in its own colour goes as the new one comes, in the same place.
        TarlexTextStyle was = firstStyle();
        was.color = m_options.style.color.value_or(toneColor(m_options.fadeFrom->tone));
        painter.setOpacity(1 - progress);
        draw(m_fadeText, was, a.first);
        painter.setOpacity(progress);
    }
    draw(m_first, firstStyle(), a.first);
    // The second amount takes no part in the fade.
    painter.setOpacity(1);
    if (a.second) {
        draw(m_second, secondStyle(), *a.second);
    }
}

} // namespace tarlex::ui
