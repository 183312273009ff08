/*
 * Builds the net profit cards of a report: the profit lines down to a net total, then the expenses
 * by category with a proportional bar and its legend. NetProfitSection reads the provider at
 * construction and whenever its subscriber calls back, and refresh replaces the whole
 * NetProfitCards when the figures differ, since the cards are filled once in their constructor and
 * have no way to take new data. Amounts travel as minor units with a currency code and become text
 * only at the label or the accessible name. The bar and the legend pick colours by segment
 * position, so both must walk the segments in the same order.
 */
#include "features/reports/face/net_profit_section.h"

#include "core/format/number.h"
#include "core/money/currency.h"
#include "core/state/provider_container.h"
#include "features/expenses/state/expense_bits.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/controls/category_colors.h"
#include "ui/controls/money_text.h"
#include "ui/controls/section_card.h"
#include "ui/controls/wrap_layout.h"
#include "ui/motion.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::reports {

namespace {

constexpr char32_t kNetIcon = 0xE2A3; // chart-column
constexpr char32_t kCategoriesIcon = 0xE204; // wallet
// The largest weight a segment can have in the bar, 1,073,741,824 minor units. Amounts above it
// are drawn as if equal to it, while the legend still shows the real amount.
constexpr int64_t kMaxWeight = int64_t(1) << 30;

QString currencyText(const QWidget& context, int64_t minor, const QString& code)
{
    // An unknown code does not stop the formatting: the amount is then formatted with 0 as its
    // minor units.
    const std::optional<Currency> currency = tryGetCurrency(code);
    return formatCurrencyMinor(minor, code, ui::moneyLocaleTag(&context), currency ? currency->minorUnits : 0);
}

// A label taking the free width and its amount at the end.
QWidget* amountRow(QWidget* parent, const QString& label, int64_t minor, const QString& currency,
    const ui::TarlexTextStyle& style, ui::MoneySize size, const QString& key)
{
    auto* row = new QWidget(parent);
    row->setObjectName(key);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    QLabel* name = ui::plainTextLabel(label, style, row);
    // The name wraps and takes the stretch, so a long one grows downwards and leaves the amount
    // its place at the end of the row.
    name->setWordWrap(true);
    line->addWidget(name, 1);
    line->addWidget(new ui::MoneyText({ .minor = minor,
                                          .currency = currency,
                                          .size = size,
                                          .tone = minor < 0 ? ui::MoneyTone::negative : ui::MoneyTone::normal },
                        row),
        0, Qt::AlignVCenter);
    // The row carries label and amount as one spoken text, so a screen reader can give the pair
    // together.
    row->setAccessibleName(label + QStringLiteral(": ") + ui::defaultMoneyFormat(row, minor, currency));
    return row;
}

// The category colours of a breakdown: the first four segments take one each, the rest the fifth.
QColor segmentColor(const ui::TarlexPalette& palette, size_t index)
{
    // Index 3 gives the fourth colour, and 4, 5 or 9 all give the fifth. The list of colours must
    // therefore hold at least five entries.
    return expenses::categoryColors(palette)[std::min<size_t>(index, 4)];
}

// The bar of the spending bar: one rounded track split into the segments' colours.
class SegmentTrack final : public QWidget {
public:
    SegmentTrack(std::vector<int64_t> weights, QWidget* parent)
        : QWidget(parent)
        , m_weights(std::move(weights))
    {
        // The height is twice the corner radius of 5 used in painting, which makes both ends of
        // the track half circles.
        setFixedHeight(10);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ui::TarlexPalette& p = ui::paletteOf(this);
        // Summed as double, so that many large weights cannot overflow an integer and the shares
        // below divide without truncation.
        double total = 0;
        for (int64_t w : m_weights)
            total += double(w);
        // Covers an empty list as well as a zero sum, and keeps the division below from dividing
        // by zero.
        if (total <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 5, 5);
        // Only the track as a whole is rounded: the segments are plain rectangles cut by this
        // clip, so their inner borders stay straight.
        painter.setClipPath(clip);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        double at = 0;
        for (size_t i = 0; i < m_weights.size(); ++i) {
            // At a width of 200, weights 300 and 100 give segments 150 and 50 wide. Left to right
            // they start at 0 and 150. Right to left the first starts at 200 - 0 - 150 = 50 and
            // the second at 200 - 150 - 50 = 0, so the first segment is at the leading edge in
            // both directions.
            const double w = double(width()) * double(m_weights[i]) / total;
            const double x = rtl ? width() - at - w : at;
            painter.fillRect(QRectF(x, 0, w, height()), segmentColor(p, i));
            at += w;
        }
    }

private:
    std::vector<int64_t> m_weights;
};

} // namespace

QString expenseCategoryName(
    const QWidget& context, const NetProfitCategory& category, const std::vector<ExpenseCategoryRow>& categories)
{
    const AppLocalizations t = ui::catalogueOf(&context);
    // A category with neither an id nor a key gets the label of the built-in key "other".
    if (!category.id)
        return expenseCategoryLabel(t, category.key.value_or(QStringLiteral("other")));
    for (const ExpenseCategoryRow& row : categories) {
        if (row.id == *category.id)
            return row.name;
    }
    return t.commonExpenseCategoryOther();
}

// Keeps the order it is given and sorts nothing, so the caller must pass the largest categories
// first. Amounts 50, 40, 30, 20, 10 and 5 become the first four and one segment of 15. The result
// never exceeds five segments, one for each colour.
std::vector<CategorySpendingBar::Segment> CategorySpendingBar::segmentsFor(
    std::vector<Segment> categories, const QString& otherName)
{
    std::vector<Segment> out;
    int64_t rest = 0;
    for (size_t i = 0; i < categories.size(); ++i) {
        if (i < 4)
            out.push_back(std::move(categories[i]));
        else
            rest += categories[i].amountMinor;
    }
    // With four categories or fewer the rest stays 0 and no extra segment is added; the same holds
    // when the further categories sum to 0.
    if (rest > 0)
        out.push_back({ otherName, rest });
    return out;
}

// Takes the segments as they are, without folding them: callers run segmentsFor first, or the
// segments past the fifth would share its colour.
CategorySpendingBar::CategorySpendingBar(std::vector<Segment> segments, const QString& currencyCode, QWidget* parent)
    : QWidget(parent)
    , m_segments(std::move(segments))
{
    setObjectName(QStringLiteral("category-bar"));
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    std::vector<int64_t> weights;
    QStringList spoken;
    for (const Segment& segment : m_segments) {
        // A zero or negative amount still weighs 1, so each segment has a positive width and a bar
        // with segments has a positive total. Only the drawing uses the clamped figure; the spoken
        // text and the legend take the amount itself.
        weights.push_back(std::clamp<int64_t>(segment.amountMinor, 1, kMaxWeight));
        spoken << segment.name + QLatin1Char(' ') + currencyText(*this, segment.amountMinor, currencyCode);
    }
    auto* track = new SegmentTrack(std::move(weights), this);
    // The track is nothing but painted colour, so its accessible name lists every segment with its
    // amount.
    track->setAccessibleName(spoken.join(QStringLiteral(", ")));
    column->addWidget(track);
    auto* legend = new QWidget(this);
    auto* wrap = new ui::WrapLayout(legend, 12, 6, Qt::AlignLeading);
    // Walks by index because the dot must get the colour SegmentTrack paints for the same
    // position.
    for (size_t i = 0; i < m_segments.size(); ++i) {
        auto* entry = new QWidget(legend);
        auto* line = new QHBoxLayout(entry);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        // The legend's dot is painted in the segment's colour: as a "●" text it was drawn by a
        // system face, looked up the first time the legend showed.
        auto* dot = new ui::CategoryDot(segmentColor(theme.palette(), i).name(), 8, entry);
        dot->setObjectName(QStringLiteral("net-profit-legend-dot"));
        line->addWidget(dot, 0, Qt::AlignVCenter);
        line->addWidget(ui::plainTextLabel(
            m_segments[i].name + QStringLiteral(" · ") + currencyText(*this, m_segments[i].amountMinor, currencyCode),
            theme.text().bodySmall, entry));
        wrap->addWidget(entry);
    }
    column->addWidget(legend);
}

NetProfitCards::NetProfitCards(const NetProfitData& data, QWidget* parent)
    : QWidget(parent)
{
    const AppLocalizations t = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(16);

    auto* body = new QWidget(this);
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
    for (const NetProfitLine& line : data.result.lines) {
        QString label;
        if (line.code == u"salesProfit")
            label = t.reportsNetSales();
        else if (line.code == u"expenses")
            label = t.reportsNetExpenses();
        else if (line.code == u"payroll")
            label = t.reportsNetPayroll();
        else
            label = line.code;
        // The code goes into the object name, for example "net-line-payroll", which lets one row
        // be found among the others.
        rows->addWidget(amountRow(body, label, line.amountMinor, data.currencyCode, theme.text().bodyMedium,
            ui::MoneySize::body, QStringLiteral("net-line-") + line.code));
    }
    auto* divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    rows->addWidget(divider);
    QWidget* net = amountRow(body, t.reportsNetTitle(), data.result.netMinor, data.currencyCode,
        theme.text().titleSmall, ui::MoneySize::large, QStringLiteral("net-total"));
    rows->addWidget(net);
    // The net amount fades in when it is shown anew, over 140 ms unless motion is reduced.
    if (const auto duration = ui::motion(parent, std::chrono::milliseconds(140)); duration.count() > 0)
        ui::fadeOpacity(*net, 0, 1, duration);
    const ui::TarlexTextStyle muted = theme.text().bodySmall.withColor(theme.palette().mutedForeground);
    // Sorted on a copy, as the data is const here. Ordering by currency code keeps the notes in
    // the same sequence whatever order the result lists them in.
    std::vector<UnconvertedAmount> payroll = data.result.unconvertedPayroll;
    std::sort(payroll.begin(), payroll.end(),
        [](const UnconvertedAmount& a, const UnconvertedAmount& b) { return a.currencyCode < b.currencyCode; });
    for (const UnconvertedAmount& amount : payroll) {
        // Payroll already in the report's currency gets no note, as the note speaks of foreign
        // amounts.
        if (amount.currencyCode == data.currencyCode)
            continue;
        QLabel* note = ui::plainTextLabel(
            t.reportsNetPayrollForeign(currencyText(*this, amount.amountMinor, amount.currencyCode)), muted, body);
        note->setWordWrap(true);
        note->setObjectName(QStringLiteral("net-payroll-foreign"));
        rows->addWidget(note);
    }
    // Ordered by currency code like the payroll notes, and placed after them.
    std::vector<UnconvertedAmount> expenses = data.result.unconvertedExpenses;
    std::sort(expenses.begin(), expenses.end(),
        [](const UnconvertedAmount& a, const UnconvertedAmount& b) { return a.currencyCode < b.currencyCode; });
    for (const UnconvertedAmount& amount : expenses) {
        QLabel* note = ui::plainTextLabel(
            t.reportsNetExpensesForeign(currencyText(*this, amount.amountMinor, amount.currencyCode)), muted, body);
        note->setWordWrap(true);
        note->setObjectName(QStringLiteral("net-expenses-foreign"));
        rows->addWidget(note);
    }
    auto* card = new ui::SectionCard({ .title = t.reportsNetTitle(), .icon = kNetIcon }, body, this);
    card->setObjectName(QStringLiteral("net-profit-card"));
    outer->addWidget(card);

    // The second card is left out altogether when expenses are switched off or there is no
    // category to list.
    if (data.expensesEnabled && !data.result.categories.empty()) {
        auto* categoriesBody = new QWidget(this);
        auto* column = new QVBoxLayout(categoriesBody);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        std::vector<CategorySpendingBar::Segment> segments;
        int64_t total = 0;
        for (const NetProfitCategory& category : data.result.categories) {
            segments.push_back({ expenseCategoryName(*this, category, data.categories), category.amountMinor });
            total += category.amountMinor;
        }
        // Without this test two categories of 0 would each be raised to weight 1 and the bar would
        // show an even split of nothing. The rows below are still listed in that case.
        if (total >= 1) {
            // segmentsFor works on a copy of the list, because the rows below need every category
            // unfolded: seven categories give five segments in the bar and seven rows.
            column->addWidget(
                new CategorySpendingBar(CategorySpendingBar::segmentsFor(segments, t.commonExpenseCategoryOther()),
                    data.currencyCode, categoriesBody));
        }
        for (const CategorySpendingBar::Segment& segment : segments) {
            column->addWidget(amountRow(categoriesBody, segment.name, segment.amountMinor, data.currencyCode,
                theme.text().bodyMedium, ui::MoneySize::body, QStringLiteral("expense-category-row")));
        }
        auto* categories = new ui::SectionCard(
            { .title = t.reportsExpensesByCategory(), .icon = kCategoriesIcon }, categoriesBody, this);
        categories->setObjectName(QStringLiteral("expenses-by-category"));
        outer->addWidget(categories);
    }
}

// The container is held by reference and read again on each refresh, so it must outlive the
// section.
NetProfitSection::NetProfitSection(state::ProviderContainer& container, ReportRequest request, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_request(std::move(request))
{
    setObjectName(QStringLiteral("net-profit-section"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // Parented to the section, so the subscription object is deleted together with the widget its
    // callback uses.
    auto* subscriber = new ui::ProviderSubscriber(
        container, [this] { refresh(); }, this);
    subscriber->watch(reportNetProvider(m_request));
    // Shows a value that is already there without waiting for a change. It comes last because
    // refresh puts the cards into m_column.
    refresh();
}

void NetProfitSection::refresh()
{
    const auto value = m_container.read(reportNetProvider(m_request));
    std::optional<NetProfitData> next;
    if (value.hasValue())
        next = value.value();
    // Equal figures keep the existing cards, which avoids rebuilding the widgets and running the
    // fade of the net amount again. The second half checks that the cards on screen agree with
    // there being a value.
    if (next == m_shown && (m_cards != nullptr) == next.has_value())
        return;
    m_shown = next;
    // Deleting the widget also takes it out of the layout, and deleting null does nothing. The
    // pointer is cleared at once, since the next call tests it and may delete it again.
    delete m_cards;
    m_cards = nullptr;
    if (m_shown) {
        m_cards = new NetProfitCards(*m_shown, this);
        m_column->addWidget(m_cards);
    }
    // When a value goes away the section hides, so that the layout around it gives it no room; the
    // next value brings it back.
    setVisible(m_shown.has_value());
    updateGeometry();
}

} // namespace tarlex::reports
