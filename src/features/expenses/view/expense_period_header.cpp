/*
 * Builds the three widgets at the top of the expenses screen from one loaded period: the period
 * chooser, the total card and the category chips. Each reads its data once in its constructor and
 * has no update method, so a change is shown by making a new widget. Choices travel out through
 * the callbacks: a pill, an arrow or a picked day becomes an ExpensePeriodQuery for `onQuery`, and
 * a chip becomes an optional category for `onFilter`. Pills, arrows and chips send from a zero
 * timer, because the receiver may replace the very widget that was clicked.
 */
#include "features/expenses/view/expense_period_header.h"

#include "core/format/datetime.h"
#include "core/format/number.h"
#include "core/money/currency.h"
#include "core/money/format.h"
#include "features/customers/face/customer_chrome.h"
#include "features/expenses/face/expense_sheet.h"
#include "features/expenses/state/expense_bits.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/month_names.h"
#include "ui/catalogue.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/money_text.h"
#include "ui/controls/state_views.h"
#include "ui/controls/wrap_layout.h"
#include "ui/fonts.h"
#include "ui/motion.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace tarlex::expenses {

namespace {

// Both values lie in the Unicode private use area, so they mean something only in the icon font
// that arrowButton sets.
constexpr char32_t kChevronLeft = 0xE06E;
constexpr char32_t kChevronRight = 0xE06F;

// The widget serves only to find the locale tag, so a day reads the same in the title and on the
// range buttons.
QString longDay(const QWidget* context, const QString& key)
{
    return formatDayKey(key, ui::moneyLocaleTag(context), false);
}

// A negative delta goes back in time, as the custom pill does with -6.
QString headerDay(const QString& key, int delta)
{
    return expense_period::addDays(key, delta);
}

// The caller connects the click itself, and only when there is a period to go to. The reading
// direction is taken from the parent once, at construction.
QToolButton* arrowButton(const char* key, const QString& tooltip, bool back, bool enabled, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(key));
    button->setToolTip(tooltip);
    // The button's text is an icon glyph, so the tooltip doubles as the name that assistive tools
    // read out.
    button->setAccessibleName(tooltip);
    // Back points to the start of the reading direction.
    const bool rtl = parent->layoutDirection() == Qt::RightToLeft;
    // Left to right, back gives true != false, so the left chevron. Right to left it gives true !=
    // true, so the right one, and forward turns round in the same way.
    const bool left = back != rtl;
    button->setText(ui::iconText(left ? kChevronLeft : kChevronRight));
    button->setFont(ui::iconFont(20));
    button->setAutoRaise(true);
    button->setFixedSize(40, 40);
    // An arrow with nowhere to go is disabled rather than left out, which keeps the title between
    // two equal widths.
    button->setEnabled(enabled);
    return button;
}

QString totalMoney(const QWidget* context, int64_t minor, const QString& code)
{
    return formatMoney(minor, code, ui::moneyLocaleTag(context));
}

// A currency that the lookup does not know is formatted with 0 minor units instead of being
// dropped, so its note still appears.
QString foreignMoney(const QWidget* context, int64_t minor, const QString& code)
{
    const std::optional<Currency> currency = tryGetCurrency(code);
    return formatCurrencyMinor(minor, code, ui::moneyLocaleTag(context), currency ? currency->minorUnits : 0);
}

} // namespace

// Week and month end early with the arrow row; only a custom range goes on to the two day buttons,
// the error and the range title. m_shownFrom and m_shownTo are therefore filled only for a custom
// range, the one case in which pick() can be reached.
PeriodHeader::PeriodHeader(const ExpensePeriodData& data, const ExpensePeriodQuery& query, const QString& today,
    std::function<void(const ExpensePeriodQuery&)> onQuery, QWidget* parent)
    : QWidget(parent)
    , m_query(query)
    , m_today(today)
    , m_onQuery(std::move(onQuery))
{
    setObjectName(QStringLiteral("period-header"));
    const AppLocalizations t = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ResolvedPeriod& period = data.resolvedPeriod;
    // This is the kind that was asked for, and a query without one counts as a month. The resolved
    // period has a kind of its own, which is tested separately further down.
    const QString kind = query.period.value_or(QStringLiteral("month"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* pills = new QWidget(this);
    pills->setAccessibleName(t.expensesPeriodLabel());
    auto* wrap = new ui::WrapLayout(pills, 8, 8, Qt::AlignLeading);
    QPointer<PeriodHeader> self(this);
    // The zero timer lets the click handler return before the callback runs. With the header as
    // the timer's context, a pending send is dropped if the header is destroyed first.
    const auto send = [self](ExpensePeriodQuery next) {
        // The header is rebuilt by what it sends.
        QTimer::singleShot(0, self, [self, next] {
            if (self && self->m_onQuery)
                self->m_onQuery(next);
        });
    };
    // The lambda itself may capture by reference because it runs only inside this constructor.
    // What it stores in onTap is called later, so that takes copies of `send` and `next`.
    const auto pill = [&](const char* key, const QString& label, bool selected, ExpensePeriodQuery next) {
        ui::KChoicePillOptions options;
        options.label = label;
        options.selected = selected;
        options.exclusive = true;
        options.onTap = [send, next] { send(next); };
        auto* made = new ui::KChoicePill(std::move(options), pills);
        // These names are more than labels for lookup: the screen finds the new control by the old
        // one's name to give the keyboard focus back after a rebuild.
        made->setObjectName(QString::fromLatin1(key));
        wrap->addWidget(made);
    };
    pill("period-week", t.expensesPeriodWeek(), kind == QLatin1String("week"),
        ExpensePeriodQuery { .period = QStringLiteral("week") });
    // Month is whatever is neither week nor custom, so one pill is selected even for a kind that
    // is not known here. Its query is left empty, which is read as a month again.
    pill("period-month", t.expensesPeriodMonth(), kind != QLatin1String("week") && kind != QLatin1String("custom"),
        ExpensePeriodQuery {});
    // Both ends count, so -6 gives seven days: with today the 10th, the range runs from the 4th to
    // the 10th.
    pill("period-custom", t.expensesPeriodCustom(), kind == QLatin1String("custom"),
        ExpensePeriodQuery { .from = headerDay(today, -6), .period = QStringLiteral("custom"), .to = today });
    column->addWidget(pills);

    const QString range = longDay(this, period.first) + QStringLiteral(" – ") + longDay(this, period.last);
    // The label is made only when this is called, since a custom range may end up without a title.
    const auto titleLabel = [&](const QString& text) {
        QLabel* title = ui::plainTextLabel(text, theme.text().titleMedium, this);
        title->setObjectName(QStringLiteral("period-title"));
        title->setAlignment(Qt::AlignCenter);
        return title;
    };
    if (kind != QLatin1String("custom")) {
        const bool week = kind == QLatin1String("week");
        auto* row = new QHBoxLayout;
        QToolButton* back = arrowButton(
            "month-prev", week ? t.expensesPrevWeek() : t.expensesPrevMonth(), true, period.prev.has_value(), this);
        QToolButton* forward = arrowButton(
            "month-next", week ? t.expensesNextWeek() : t.expensesNextMonth(), false, period.next.has_value(), this);
        // The neighbour is copied into the handler, because `data` belongs to the caller and need
        // not outlive the constructor. The test matches the enabled state given to the button
        // above.
        if (period.prev)
            connect(back, &QToolButton::clicked, this, [send, p = *period.prev] { send(ExpensePeriodQuery::of(p)); });
        if (period.next)
            connect(
                forward, &QToolButton::clicked, this, [send, n = *period.next] { send(ExpensePeriodQuery::of(n)); });
        row->addWidget(back);
        // A period without a month, such as a week, is titled with its first and last day. The
        // stretch of 1 gives the title the width that the fixed arrows leave.
        row->addWidget(titleLabel(period.month ? monthTitle(t, *period.month) : range), 1);
        row->addWidget(forward);
        column->addLayout(row);
        return;
    }
    // The days asked for come before the resolved ones, so the buttons keep showing the user's own
    // choice when the range is refused. The resolved days fill in only for an end that the query
    // lacks.
    m_shownFrom = query.from.value_or(period.first);
    m_shownTo = query.to.value_or(period.last);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // Each button remembers only which end it stands for. pick() reads the day itself from the
    // members when the click comes.
    const auto dayButton = [&](const char* key, const QString& label, const QString& day, bool from) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(key));
        button->setText(label + QStringLiteral(": ") + longDay(this, day));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumHeight(40);
        connect(button, &QToolButton::clicked, this, [this, from] { pick(from); });
        buttons->addWidget(button, 1);
    };
    dayButton("range-from", t.expensesFromDate(), m_shownFrom, true);
    dayButton("range-to", t.expensesToDate(), m_shownTo, false);
    column->addLayout(buttons);
    // Only "tooLong" has a text of its own; every other error value gets the general invalid range
    // text.
    if (period.error) {
        QLabel* error = ui::plainTextLabel(
            *period.error == QLatin1String("tooLong") ? t.expensesRangeTooLong() : t.expensesRangeInvalid(),
            theme.text().bodySmall.withColor(ui::statusColors(theme.palette(), ui::StatusTone::danger).foreground),
            this);
        error->setObjectName(QStringLiteral("range-error"));
        column->addWidget(error);
    }
    // This tests the resolved kind, not the requested one: a custom query that was resolved to
    // some other kind shows its buttons but no range title.
    if (period.kind == QLatin1String("custom"))
        column->addWidget(titleLabel(range));
}

// Lets the user change one end of the custom range while the other stays as shown. Nothing is
// stored in the header: the new pair goes out as a query.
void PeriodHeader::pick(bool from)
{
    const QDate today = QDate::fromString(m_today, QStringLiteral("yyyy-MM-dd"));
    // The picker starts at the first of January five years back, so any day in 2030 allows choices
    // from the start of 2025, and it ends at today.
    const QString first = QDate(today.year() - 5, 1, 1).toString(QStringLiteral("yyyy-MM-dd"));
    QString initial = from ? m_shownFrom : m_shownTo;
    // Comparing strings is enough because year, month and day stand in that order with fixed
    // widths. A day after today, or a text that is not a day key, opens the picker at today.
    if (QString::compare(initial, m_today) > 0 || !expense_period::isDayKey(initial))
        initial = m_today;
    QPointer<PeriodHeader> self(this);
    // The header may be replaced while the picker is open, and closing it without a choice gives
    // no day; either way no query is sent.
    pickStoreDay(this, initial, first, m_today, [self, from](std::optional<QString> picked) {
        if (!self || !picked || !self->m_onQuery)
            return;
        ExpensePeriodQuery next;
        next.period = QStringLiteral("custom");
        // With the 4th to the 10th shown, picking the 6th as the first day sends the 6th to the
        // 10th. The two ends are not compared here; a refused range comes back as the period's
        // error.
        next.from = from ? *picked : self->m_shownFrom;
        next.to = from ? self->m_shownTo : *picked;
        self->m_onQuery(next);
    });
}

// The wording follows the resolved kind, so it describes the figures that were loaded rather than
// the pill that was pressed.
MonthTotalCard::MonthTotalCard(const ExpensePeriodData& data, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("expense-total-card"));
    const AppLocalizations t = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ResolvedPeriod& period = data.resolvedPeriod;
    const QString& code = data.primaryCurrencyCode;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(6);
    QString label;
    QString previous;
    QString same;
    const QString previousAmount = totalMoney(this, data.previousTotal, code);
    // Label, previous line and "same" text are set together in each branch, so that the card never
    // mixes the wording of two kinds.
    if (period.kind == QLatin1String("week")) {
        label = t.expensesWeekTotal();
        previous = t.expensesPrevWeekLine(previousAmount);
        same = t.expensesSameWeek();
    } else if (period.kind == QLatin1String("custom")) {
        label = t.expensesRangeTotal();
        previous = t.expensesPrevRangeLine(previousAmount);
        same = t.expensesSameRange();
    } else {
        // A month with a next one is named in the label, while the latest month gets the general
        // text. Anything that is neither week nor custom lands here too.
        label = period.next ? t.expensesMonthTotalOf(monthTitle(t, period.month.value_or(QString())))
                            : t.expensesMonthTotal();
        previous = t.expensesPrevMonthLine(previousAmount);
        same = t.expensesSame();
    }
    QLabel* title = ui::plainTextLabel(label, theme.text().labelLarge.withColor(theme.palette().mutedForeground), this);
    title->setObjectName(QStringLiteral("expense-total-label"));
    column->addWidget(title);
    ui::MoneyTextOptions money;
    money.minor = data.total;
    money.currency = code;
    money.size = ui::MoneySize::total;
    auto* amount = new ui::MoneyText(std::move(money), this);
    amount->setObjectName(QStringLiteral("expense-total"));
    column->addWidget(amount, 0, Qt::AlignLeading);
    // A new figure fades in.
    if (const auto duration = ui::motion(this, std::chrono::milliseconds(140)); duration.count() > 0)
        ui::fadeOpacity(*amount, 0, 1, duration);
    // The "less" and "more" texts carry the difference; any other trend falls back to the "same"
    // text chosen above, which has no amount.
    QString change;
    const QString difference = totalMoney(this, data.change.difference, code);
    if (data.change.trend == QLatin1String("less"))
        change = t.expensesLess(difference);
    else if (data.change.trend == QLatin1String("more"))
        change = t.expensesMore(difference);
    else
        change = same;
    QLabel* line = ui::plainTextLabel(previous + QStringLiteral(" · ") + change,
        theme.text().bodySmall.withColor(theme.palette().mutedForeground), this);
    line->setObjectName(QStringLiteral("expense-total-previous"));
    line->setWordWrap(true);
    column->addWidget(line);
    const QColor warn = ui::statusColors(theme.palette(), ui::StatusTone::warn).foreground;
    // Each entry gets its own warning line in its own currency, apart from the primary currency
    // figures above.
    for (const UnconvertedAmount& foreign : data.unconverted) {
        QLabel* note = ui::plainTextLabel(
            t.reportsNetExpensesForeign(foreignMoney(this, foreign.amountMinor, foreign.currencyCode)),
            theme.text().bodySmall.withColor(warn), this);
        note->setObjectName(QStringLiteral("expense-unconverted-") + foreign.currencyCode);
        note->setWordWrap(true);
        column->addWidget(note);
    }
}

// The card's colours are read at every paint, unlike those of the labels, which were fixed when
// they were made.
void MonthTotalCard::paintEvent(QPaintEvent*)
{
    const ui::TarlexPalette& palette = ui::themeOf(this).palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette.border, 1));
    painter.setBrush(palette.card);
    // A pen one unit wide is centred on its path, so the half unit inset keeps the whole border
    // inside the widget. At a width of 200 the path runs from 0.5 to 199.5 and the stroke covers 0
    // to 200.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

// No filter means that "all" is selected. A filter whose category is not in usedCategoryRefs
// leaves every pill unselected, since nothing here corrects it.
ExpenseFilterChips::ExpenseFilterChips(const ExpensePeriodData& data, const std::optional<QString>& filter,
    std::function<void(std::optional<QString>)> onFilter, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("expense-filters"));
    const AppLocalizations t = ui::catalogueOf(parent);
    setAccessibleName(t.expensesFilterLabel());
    auto* wrap = new ui::WrapLayout(this, 8, 8, Qt::AlignLeading);
    QPointer<ExpenseFilterChips> self(this);
    // `onFilter` is copied into the timer, so the call needs no member of the chips; they serve
    // only as the context that cancels it when they go.
    const auto send = [self, onFilter](std::optional<QString> next) {
        QTimer::singleShot(0, self, [onFilter, next] {
            if (onFilter)
                onFilter(next);
        });
    };
    ui::KChoicePillOptions all;
    all.label = t.expensesFilterAll();
    all.selected = !filter;
    all.exclusive = true;
    all.onTap = [send] { send(std::nullopt); };
    auto* allPill = new ui::KChoicePill(std::move(all), this);
    allPill->setObjectName(QStringLiteral("expense-filter-all"));
    wrap->addWidget(allPill);
    for (const QString& ref : data.usedCategoryRefs) {
        ui::KChoicePillOptions options;
        options.label = categoryName(t, &data, ref);
        options.leadingIcon = categoryIcon(ref);
        options.selected = filter == ref;
        options.exclusive = true;
        // This is worked out now because `filter` refers to the caller's value, which may be gone
        // or changed by the time of a tap. Tapping the chosen chip clears the filter; tapping
        // another one sets it.
        const bool chosen = filter == ref;
        options.onTap = [send, ref, chosen] { send(chosen ? std::nullopt : std::optional<QString>(ref)); };
        auto* chip = new ui::KChoicePill(std::move(options), this);
        chip->setObjectName(QStringLiteral("expense-filter-") + ref);
        wrap->addWidget(chip);
    }
}

} // namespace tarlex::expenses
