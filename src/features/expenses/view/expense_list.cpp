#include "features/expenses/view/expense_list.h"

#include "core/format/datetime.h"
#include "features/expenses/state/expense_bits.h"
#include "features/expenses/view/expense_widgets.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/labels.h"
#include "ui/catalogue.h"
#include "ui/controls/money_text.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarlex::expenses {

namespace {

constexpr char32_t kListMenuIcon = 0xE0B7; // ellipsis-vertical
constexpr char32_t kEmptyExpensesIcon = 0xE204; // wallet

enum class Segment { whole, first, middle, last };

// One expense's part of its day's card: rounded only where the card begins and ends.
class DaySegment final : public QWidget {
public:
    DaySegment(Segment segment, QWidget* parent)
        : QWidget(parent)
        , m_segment(segment)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ui::TarlexPalette& palette = ui::themeOf(this).palette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool top = m_segment == Segment::whole || m_segment == Segment::first;
        const bool bottom = m_segment == Segment::whole || m_segment == Segment::last;
        const qreal radius = 14;
        QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(box.adjusted(0, top ? 0 : -radius, 0, bottom ? 0 : radius), radius, radius);
        painter.setClipRect(rect());
        painter.setPen(QPen(palette.border, 1));
        painter.setBrush(palette.card);
        painter.drawPath(path);
        if (!bottom) {
            painter.setPen(QPen(palette.border, 1));
            painter.drawLine(QPointF(16, box.bottom()), QPointF(box.right() - 16, box.bottom()));
        }
    }

private:
    Segment m_segment;
};

Segment segmentOf(size_t index, size_t count)
{
    if (count == 1)
        return Segment::whole;
    if (index == 0)
        return Segment::first;
    return index + 1 == count ? Segment::last : Segment::middle;
}

} // namespace

ExpenseTile::ExpenseTile(const ExpenseRow& row, const ExpensePeriodData& data, const ExpenseRights& rights,
    ExpenseListActions actions, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("expense-") + row.id);
    const AppLocalizations t = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const bool voided = row.voidedAt.has_value();
    const QString ref = rowCategoryRef(row);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(12, 10, 8, 10);
    line->setSpacing(12);
    line->addWidget(categoryBadge(categoryIcon(ref), 40, this), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* name = ui::plainTextLabel(categoryName(t, &data, ref), theme.text().titleSmall, this);
    name->setObjectName(QStringLiteral("expense-name"));
    QFont struck = name->font();
    struck.setStrikeOut(voided);
    name->setFont(struck);
    texts->addWidget(name);
    const ui::TarlexTextStyle muted = theme.text().bodySmall.withColor(theme.palette().mutedForeground);
    if (row.note && !row.note->isEmpty()) {
        QLabel* note = ui::plainTextLabel(*row.note, muted, this);
        note->setObjectName(QStringLiteral("expense-note"));
        QFont font = note->font();
        font.setStrikeOut(voided);
        note->setFont(font);
        note->setWordWrap(true);
        texts->addWidget(note);
    }
    QStringList facts;
    if (voided) {
        const QString reason = row.voidReasonKey ? expenseVoidReasonLabel(t, *row.voidReasonKey) : QString();
        QLabel* voidLine = ui::plainTextLabel(t.expensesVoidedLine(reason),
            theme.text().bodySmall.withColor(ui::statusColors(theme.palette(), ui::StatusTone::danger).foreground),
            this);
        voidLine->setObjectName(QStringLiteral("expense-voided"));
        texts->addWidget(voidLine);
    } else {
        if (row.fromDrawer)
            facts << t.expensesFromDrawerBadge();
        if (row.userId && data.memberNames.contains(*row.userId))
            facts << data.memberNames.value(*row.userId);
        if (!facts.isEmpty()) {
            QLabel* info = ui::plainTextLabel(facts.join(QStringLiteral(" · ")), muted, this);
            info->setObjectName(QStringLiteral("expense-facts"));
            texts->addWidget(info);
        }
    }
    line->addLayout(texts, 1);
    ui::MoneyTextOptions money;
    money.minor = row.amountMinor;
    money.currency = row.currencyCode;
    money.size = ui::MoneySize::body;
    money.style.weight = QFont::DemiBold;
    money.tone = voided ? ui::MoneyTone::muted : ui::MoneyTone::normal;
    money.strikeOut = voided;
    auto* amount = new ui::MoneyText(std::move(money), this);
    amount->setObjectName(QStringLiteral("expense-amount"));
    line->addWidget(amount, 0, Qt::AlignVCenter);
    if (voided || (!rights.record && !rights.voiding))
        return;
    auto* menuButton = new QToolButton(this);
    menuButton->setObjectName(QStringLiteral("expense-menu-") + row.id);
    menuButton->setToolTip(t.expensesRowMenu());
    menuButton->setAccessibleName(t.expensesRowMenu());
    menuButton->setText(ui::iconText(kListMenuIcon));
    menuButton->setFont(ui::iconFont(18));
    menuButton->setAutoRaise(true);
    menuButton->setFixedSize(36, 36);
    line->addWidget(menuButton, 0, Qt::AlignVCenter);
    connect(menuButton, &QToolButton::clicked, this, [this, menuButton, row, rights, actions] {
        const AppLocalizations texts = ui::catalogueOf(this);
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("expense-menu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The list is rebuilt by what an item does: it runs once the menu is gone.
        const auto later = [this](std::function<void(const ExpenseRow&)> action, ExpenseRow expense) {
            return [this, action = std::move(action), expense = std::move(expense)] {
                QTimer::singleShot(0, this, [action, expense] {
                    if (action)
                        action(expense);
                });
            };
        };
        if (rights.record) {
            QAction* repeat = menu->addAction(texts.expensesRepeat(), this, later(actions.repeat, row));
            repeat->setObjectName(QStringLiteral("repeat"));
        }
        if (rights.voiding) {
            QAction* voiding = menu->addAction(texts.expensesVoid(), this, later(actions.voidExpense, row));
            voiding->setObjectName(QStringLiteral("void"));
        }
        menu->popup(menuButton->mapToGlobal(QPoint(0, menuButton->height())));
    });
}

std::vector<ExpenseDay> filteredDays(const ExpensePeriodData& data, const std::optional<QString>& filter)
{
    if (!filter)
        return data.days;
    std::vector<ExpenseDay> out;
    for (const ExpenseDay& day : data.days) {
        ExpenseDay kept { day.day, {} };
        for (const ExpenseRow& row : day.rows) {
            if (rowCategoryRef(row) == *filter)
                kept.rows.push_back(row);
        }
        if (!kept.rows.empty())
            out.push_back(std::move(kept));
    }
    return out;
}

QWidget* buildExpenseDays(const ExpensePeriodData& data, const std::optional<QString>& filter,
    const ExpenseRights& rights, const ExpenseListActions& actions, const QString& today, const QString& yesterday,
    QWidget* parent)
{
    const AppLocalizations t = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* list = new QWidget(parent);
    list->setObjectName(QStringLiteral("expense-days"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    const std::vector<ExpenseDay> days = filteredDays(data, filter);
    if (days.empty()) {
        ui::EmptyState::Options empty;
        empty.icon = kEmptyExpensesIcon;
        empty.title = t.expensesEmpty();
        if (rights.record)
            empty.message = t.expensesEmptyHint();
        auto* state = new ui::EmptyState(std::move(empty), list);
        state->setObjectName(QStringLiteral("expenses-empty"));
        column->addWidget(state);
    }
    for (const ExpenseDay& day : days) {
        auto* group = new QWidget(list);
        group->setObjectName(QStringLiteral("expense-day-") + day.day);
        auto* groupColumn = new QVBoxLayout(group);
        groupColumn->setContentsMargins(0, 0, 0, 0);
        groupColumn->setSpacing(6);
        QString label = day.day == today ? t.commonToday()
            : day.day == yesterday       ? t.commonYesterday()
                                         : formatDayKey(day.day, ui::moneyLocaleTag(parent), false);
        QLabel* dayLabel
            = ui::plainTextLabel(label, theme.text().labelLarge.withColor(theme.palette().mutedForeground), group);
        dayLabel->setObjectName(QStringLiteral("expense-day-label"));
        groupColumn->addWidget(dayLabel);
        auto* card = new QWidget(group);
        auto* cardColumn = new QVBoxLayout(card);
        cardColumn->setContentsMargins(0, 0, 0, 0);
        cardColumn->setSpacing(0);
        for (size_t i = 0; i < day.rows.size(); ++i) {
            auto* segment = new DaySegment(segmentOf(i, day.rows.size()), card);
            segment->layout()->addWidget(new ExpenseTile(day.rows[i], data, rights, actions, segment));
            cardColumn->addWidget(segment);
        }
        groupColumn->addWidget(card);
        column->addWidget(group);
    }
    QLabel* hint
        = ui::plainTextLabel(t.expensesHint(), theme.text().bodySmall.withColor(theme.palette().mutedForeground), list);
    hint->setObjectName(QStringLiteral("expenses-hint"));
    hint->setWordWrap(true);
    column->addWidget(hint);
    return list;
}

} // namespace tarlex::expenses
