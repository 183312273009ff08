/*
 * Shows the home page: a greeting, today's revenue and receipts, the member's shift, open debts
 * and a note on changes waiting to sync. The screen subscribes to its providers once per session,
 * and any change it is told of runs rebuild(), which retires the old page and builds a new one
 * from the providers' current values. The card builders therefore only read state and never update
 * a widget in place. Taps leave through the go and push callbacks in the options, which are called
 * without a check and so must both be set.
 */
#include "features/home/home_screen.h"

#include "core/format/datetime.h"
#include "core/rbac/permissions.h"
#include "core/time/app_clock.h"
#include "data/providers/data_providers.h"
#include "features/home/home_providers.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/money_text.h"
#include "ui/controls/section_card.h"
#include "ui/controls/shell_chrome.h"
#include "ui/controls/sliver_page.h"
#include "ui/controls/wrap_layout.h"
#include "ui/fonts.h"
#include "ui/provider_subscriber.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tarlex::home {

namespace {

QLabel* homeLabel(const QString& text, const ui::TarlexTextStyle& style, QWidget* parent)
{
    // The cards take the clicks themselves.
    QLabel* label = ui::plainTextLabel(text, style, parent);
    // The label lets mouse events through to the card or tile that holds it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A tinted disc holding an icon, in the colours of a status tone.
class ToneDisc final : public QWidget {
public:
    ToneDisc(char32_t icon, ui::StatusTone tone, QWidget* parent)
        : QWidget(parent)
        , m_icon(icon)
        , m_tone(tone)
    {
        setFixedSize(44, 44);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ui::StatusColors colors = ui::statusColors(ui::paletteOf(this), m_tone);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The disc is filled without an outline; the pen is set again afterwards because the icon
        // is drawn as text and takes its colour from the pen.
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.background);
        painter.drawEllipse(rect());
        painter.setPen(colors.foreground);
        painter.setFont(ui::iconFont(20));
        painter.drawText(rect(), Qt::AlignCenter, ui::iconText(m_icon));
    }

private:
    char32_t m_icon;
    ui::StatusTone m_tone;
};

// A figure of today: its label over the value, tappable when it leads somewhere.
class FigureTile final : public QAbstractButton {
public:
    // Takes over a value widget that may have been built without a parent. The hint is optional,
    // and an empty one adds no label and no extra spacing.
    FigureTile(const QString& label, QWidget* value, const QString& hint, QWidget* parent)
        : QAbstractButton(parent)
    {
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        const ui::TarlexTheme& theme = ui::themeOf(parent);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 14, 16, 14);
        column->setSpacing(4);
        column->addWidget(homeLabel(label, theme.text().labelMedium.withColor(theme.palette().mutedForeground), this));
        // Gives the value to the tile, so it is deleted with it, and lets its clicks reach the
        // tile.
        value->setParent(this);
        value->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(value);
        if (!hint.isEmpty()) {
            QLabel* note = homeLabel(hint, theme.text().bodySmall.withColor(theme.palette().mutedForeground), this);
            note->setObjectName(QStringLiteral("home-no-sale"));
            column->addWidget(note);
        }
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ui::TarlexPalette& p = ui::paletteOf(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset puts the centre of the one-pixel border on pixel centres, which
        // keeps the line sharp and inside the widget.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.fillPath(shape, p.card);
        painter.setPen(QPen(p.border, 1));
        painter.drawPath(shape);
    }
};

// Takes a built part out of sight at once, nameless so lookups skip it, and deletes it when
// control returns to the loop: the click that replaced it may still be running inside it.
void retireHomePart(QWidget* widget)
{
    // A hidden widget takes no room in its layout, so the new page gets the full space even before
    // the old one is deleted.
    widget->hide();
    widget->setObjectName(QString());
    // The search goes through the whole subtree, so nested cards and labels lose their names too
    // and cannot be mistaken for their replacements.
    for (QObject* child : widget->findChildren<QObject*>()) {
        child->setObjectName(QString());
    }
    widget->deleteLater();
}

} // namespace

// Lays out a tone disc, a text column and a chevron in one row. The column holds the title, then
// the optional extra widget, then the optional message; the last two are left out entirely when
// not given, so the card shrinks to its title.
HomeStatusCard::HomeStatusCard(Options options, QWidget* parent)
    : QAbstractButton(parent)
    , m_tone(options.tone)
    , m_message(options.message)
{
    setAccessibleName(options.title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    const ui::TarlexPalette& p = theme.palette();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    // Aligned to the top, so the disc stays beside the title when the message wraps over several
    // lines.
    row->addWidget(new ToneDisc(options.icon, options.tone, this), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    QLabel* title = homeLabel(options.title, theme.text().titleSmall.withColor(p.foreground), this);
    title->setObjectName(QStringLiteral("home-card-title"));
    column->addWidget(title);
    if (options.extra) {
        // The card takes ownership of the extra widget, which the caller may have built without a
        // parent. It ignores the mouse so that a tap on it counts as a tap on the card.
        options.extra->setParent(this);
        options.extra->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(options.extra);
    }
    if (!options.message.isEmpty()) {
        QLabel* message = homeLabel(options.message, theme.text().bodySmall.withColor(p.mutedForeground), this);
        message->setObjectName(QStringLiteral("home-card-message"));
        message->setWordWrap(true);
        column->addWidget(message);
    }
    row->addLayout(column, 1);
    // The layout mirrors the row by itself, but the chevron is a glyph with a fixed direction, so
    // the matching one is picked here. The choice is made once, from the parent's direction at
    // this moment.
    const bool rtl = parent && parent->layoutDirection() == Qt::RightToLeft;
    QLabel* chevron
        = homeLabel(ui::iconText(rtl ? 0xE06E : 0xE06F), theme.text().bodyMedium.withColor(p.mutedForeground), this);
    chevron->setFont(ui::iconFont(20));
    row->addWidget(chevron);
    // An empty callback is not connected, because calling an empty std::function throws.
    if (options.onTap) {
        connect(this, &QAbstractButton::clicked, this, options.onTap);
    }
}

void HomeStatusCard::paintEvent(QPaintEvent*)
{
    const ui::TarlexPalette& p = ui::paletteOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    // Under the pointer the fill changes from the card colour to a faint tint of the text colour;
    // the border stays the same.
    painter.fillPath(shape, underMouse() ? p.tint(p.foreground, 0.04) : p.card);
    painter.setPen(QPen(p.border, 1));
    painter.drawPath(shape);
}

// Sets up the subscriptions before the first rebuild(), so the first page already reads from
// providers this screen keeps alive. The subscriber's callback is rebuild() itself, which makes
// every reported change redraw the whole page.
HomeScreen::HomeScreen(state::ProviderContainer& container, Options options, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_options(std::move(options))
    , m_subscriber(new ui::ProviderSubscriber(
          container, [this] { rebuild(); }, this))
{
    setObjectName(QStringLiteral("home-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber->watch(homeDebtsProvider);
    m_subscriber->watch(pendingOutboxCountProvider);
    const auto [from, to] = todayRange();
    // figures() looks the sales up under a range from the same todayRange(), so both places must
    // keep building the key in the same way.
    m_subscriber->watch(homeSalesProvider(SalesRange { from, to }));
    // Without a signed-in user there is no own shift to look for, so that stream is not opened.
    if (!m_options.session.userId.isEmpty()) {
        m_subscriber->watch(homeOwnShiftProvider(m_options.session.userId));
    }
    rebuild();
}

// Switches the screen to another member or store. The store's zone shapes the sales range and the
// user id selects the shift stream, so the old subscriptions are dropped and made again from the
// new session.
void HomeScreen::setSession(HomeSession session)
{
    // An unchanged session keeps its streams and its page, which spares a needless reload.
    if (session == m_options.session) {
        return;
    }
    // Must come before the new subscriptions, because todayRange() reads the zone from the stored
    // session.
    m_options.session = std::move(session);
    m_subscriber->clear();
    m_subscriber->watch(homeDebtsProvider);
    m_subscriber->watch(pendingOutboxCountProvider);
    const auto [from, to] = todayRange();
    m_subscriber->watch(homeSalesProvider(SalesRange { from, to }));
    if (!m_options.session.userId.isEmpty()) {
        m_subscriber->watch(homeOwnShiftProvider(m_options.session.userId));
    }
    rebuild();
}

// Gives the limits of the current day in milliseconds, as the store's calendar sees it. The clock
// comes from a provider and is read once, so the start and the end belong to the same day even
// when the call falls at midnight.
std::pair<int64_t, int64_t> HomeScreen::todayRange() const
{
    const ZoneSetting zone = m_options.session.store ? ZoneSetting(m_options.session.store->timezone) : std::nullopt;
    const int64_t now = m_container.read(appClockProvider)->nowMillis();
    const QString today = storeDayKey(now, zone);
    const int64_t from = startOfStoreDayMs(today, zone);
    return { from, endOfStoreDayMs(today, zone) };
}

QString HomeScreen::greeting() const
{
    const AppLocalizations texts = ui::catalogueOf(this);
    // Only the first word of the name is used; a name that is empty or all white space gives the
    // general welcome.
    const QString word = greetingWord(m_options.session.memberName);
    return word.isEmpty() ? texts.homeWelcome() : texts.homeGreeting(word);
}

QString HomeScreen::subtitle() const
{
    const ZoneSetting zone = m_options.session.store ? ZoneSetting(m_options.session.store->timezone) : std::nullopt;
    const int64_t now = m_container.read(appClockProvider)->nowMillis();
    // The date is worked out in the store's zone, like todayRange(), so the heading and the
    // figures speak of the same day.
    const QString date = formatDay(
        QVariant::fromValue(QDateTime::fromMSecsSinceEpoch(now, Qt::UTC)), ui::catalogueOf(this).localeName(), zone);
    const QString store = m_options.session.store ? m_options.session.store->name.trimmed() : QString();
    // Outside the shell nothing else names the store, so the subtitle does.
    if (ui::ShellChrome::maybeOf(this) == nullptr && !store.isEmpty()) {
        // The two characters are Unicode's first strong isolate and its closing mark. They keep a
        // store name written in the other direction from reordering the separator and the date
        // next to it.
        return QChar(0x2068) + m_options.session.store->name + QChar(0x2069) + QStringLiteral(" · ") + date;
    }
    return date;
}

// Shifts show when the store uses them, and also when it does not but this member still has one
// open, so a running shift stays within reach after the setting is turned off.
bool HomeScreen::shiftsVisible() const
{
    if (m_options.session.store && m_options.session.store->shiftsEnabled) {
        return true;
    }
    if (m_options.session.userId.isEmpty()) {
        return false;
    }
    const auto own = m_container.read(homeOwnShiftProvider(m_options.session.userId));
    // Both tests are needed: the stream may not have delivered yet, and a delivered value may
    // itself be empty, meaning no open shift.
    return own.hasValue() && own.value().has_value();
}

// Returns one of three widgets: an error banner, a loading box or the two tiles. A value is
// checked for first, so sales that are already there stay on show even if the stream also reports
// an error.
QWidget* HomeScreen::figures(QWidget& parent)
{
    const AppLocalizations texts = ui::catalogueOf(&parent);
    const auto [from, to] = todayRange();
    const state::AsyncValue<std::vector<OrderDetail>> sales
        = m_container.read(homeSalesProvider(SalesRange { from, to }));
    if (!sales.hasValue()) {
        if (sales.hasError()) {
            return new ui::AppBanner(
                { .tone = ui::StatusTone::danger, .message = texts.commonErrorGeneric() }, &parent);
        }
        auto* box = new ui::LoadingView({}, std::chrono::milliseconds(300), &parent);
        box->setFixedHeight(120);
        return box;
    }
    // The figures need some currency even without a store, and the Iraqi dinar serves as the
    // default.
    const QString currency
        = m_options.session.store ? m_options.session.store->primaryCurrencyCode : QStringLiteral("IQD");
    const TodayFigures today = todayFiguresOf(sales.value(), currency);
    auto* row = new QWidget(&parent);
    row->setObjectName(QStringLiteral("home-figures"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // The no-sale hint depends on receipts, not on revenue. A day with one sale in another
    // currency shows a revenue of zero but no hint, because that receipt was counted.
    auto* revenue = new FigureTile(texts.homeRevenueToday(),
        new ui::MoneyText({ .minor = today.revenueMinor, .currency = currency, .size = ui::MoneySize::large }),
        today.receipts == 0 ? texts.homeNoSaleYet() : QString(), row);
    revenue->setObjectName(QStringLiteral("home-revenue"));
    connect(revenue, &QAbstractButton::clicked, this, [this] { m_options.go(QStringLiteral("/reports")); });
    layout->addWidget(revenue);
    // Built without a parent, as the tile adopts its value widget.
    auto* count = new ui::LtrText(
        QString::number(today.receipts), { .style = ui::themeOf(&parent).text().headlineSmall.withWeight(700) });
    count->setObjectName(QStringLiteral("home-receipts-count"));
    auto* receipts = new FigureTile(texts.homeReceiptsToday(), count, QString(), row);
    receipts->setObjectName(QStringLiteral("home-receipts"));
    connect(receipts, &QAbstractButton::clicked, this, [this] { m_options.go(QStringLiteral("/orders")); });
    layout->addWidget(receipts);
    return row;
}

// Offers the list of shifts when none is open, and otherwise the running shift with its start
// time. Until the stream delivers a value the card looks the same as with no shift.
QWidget* HomeScreen::shiftCard(QWidget& parent)
{
    const AppLocalizations texts = ui::catalogueOf(&parent);
    const auto own = m_container.read(homeOwnShiftProvider(m_options.session.userId));
    const std::optional<ShiftRow> shift = own.hasValue() ? own.value() : std::nullopt;
    HomeStatusCard* card = nullptr;
    if (!shift) {
        card = new HomeStatusCard({ .icon = 0xE087,
                                      .tone = ui::StatusTone::pending,
                                      .title = texts.homeNoShift(),
                                      .message = texts.homeNoShiftHint(),
                                      .onTap = [this] { m_options.go(QStringLiteral("/shifts")); } },
            &parent);
    } else {
        const ZoneSetting zone
            = m_options.session.store ? ZoneSetting(m_options.session.store->timezone) : std::nullopt;
        // The opening time is shown in the store's zone, not in the device's, in line with the
        // rest of the page.
        const QString time = formatTime(QVariant::fromValue(shift->openedAt), zone);
        // The member who opened it is the member whose own shift this is.
        const QString name = m_options.session.memberName;
        // The click comes long after this function returns, so the connection gets its own copy of
        // the id.
        const QString id = shift->id;
        card = new HomeStatusCard(
            { .icon = 0xE087,
                .tone = ui::StatusTone::ok,
                .title = texts.homeShiftRunning(),
                .message = name.trimmed().isEmpty() ? texts.homeShiftSinceTime(time) : texts.homeShiftSince(name, time),
                .onTap = [this, id] { m_options.push(QStringLiteral("/shifts/") + id); } },
            &parent);
    }
    card->setObjectName(QStringLiteral("home-shift-card"));
    return card;
}

// Shows amounts only when the totals have arrived and someone owes. Otherwise the same card
// appears in the calm tone, so the page keeps its shape and the way to the customers stays open.
QWidget* HomeScreen::debtsCard(QWidget& parent)
{
    const AppLocalizations texts = ui::catalogueOf(&parent);
    const state::AsyncValue<DebtTotals> debts = m_container.read(homeDebtsProvider);
    const auto open = [this] { m_options.go(QStringLiteral("/customers?filter=debt")); };
    HomeStatusCard* card = nullptr;
    if (debts.hasValue() && debts.value().debtors > 0) {
        const DebtTotals& totals = debts.value();
        // Unlike figures(), this has no default currency: without a store no amount is singled out
        // as the main one.
        const QString primary = m_options.session.store ? m_options.session.store->primaryCurrencyCode : QString();
        auto* amounts = new QWidget;
        auto* wrap = new ui::WrapLayout(amounts, 12, 4, Qt::AlignLeading);
        // The order is made from these same totals, so the lookup by currency below cannot miss.
        for (const QString& currency : debtCurrencyOrder(totals, primary)) {
            // Only the store's own currency is emphasised. With debts in IQD and USD and IQD as
            // primary, IQD comes first in title size and USD follows smaller and muted.
            const bool first = currency == primary;
            auto* money = new ui::MoneyText({ .minor = totals.byCurrency.at(currency),
                                                .currency = currency,
                                                .size = first ? ui::MoneySize::title : ui::MoneySize::body,
                                                .tone = first ? ui::MoneyTone::normal : ui::MoneyTone::muted },
                amounts);
            money->setObjectName(QStringLiteral("home-debt-") + currency);
            wrap->addWidget(money);
        }
        card = new HomeStatusCard({ .icon = 0xE596,
                                      .tone = ui::StatusTone::warn,
                                      .title = texts.homeOpenDebts(),
                                      .extra = amounts,
                                      .message = texts.homeDebtorCount(totals.debtors),
                                      .onTap = open },
            &parent);
    } else {
        // Also covers the time before the totals arrive. The message stays empty then, so the card
        // does not claim that there are no debts before that is known.
        card = new HomeStatusCard({ .icon = 0xE596,
                                      .tone = ui::StatusTone::ok,
                                      .title = texts.homeOpenDebts(),
                                      .message = debts.hasValue() ? texts.homeNoDebts() : QString(),
                                      .onTap = open },
            &parent);
    }
    card->setObjectName(QStringLiteral("home-debts-card"));
    return card;
}

// Returns null unless the app runs in cloud mode and changes are waiting, so the caller must test
// the result.
QWidget* HomeScreen::syncNote(QWidget& parent)
{
    if (m_options.session.appMode != u"cloud") {
        return nullptr;
    }
    const state::AsyncValue<int64_t> pending = m_container.read(pendingOutboxCountProvider);
    if (!pending.hasValue() || pending.value() <= 0) {
        return nullptr;
    }
    auto* note = new HomeStatusCard({ .icon = 0xE091,
                                        .tone = ui::StatusTone::info,
                                        .title = ui::catalogueOf(&parent).commonSyncPending(pending.value()),
                                        .onTap = [this] { m_options.push(QStringLiteral("/settings/sync")); } },
        &parent);
    note->setObjectName(QStringLiteral("home-sync-note"));
    return note;
}

// Replaces the whole page instead of updating parts of it. It runs at the start, after a session
// change and on each provider change, so nothing that must outlive a refresh may be kept in the
// page's widgets.
void HomeScreen::rebuild()
{
    if (m_page) {
        // The old page is only retired here and not deleted, since this call may come from a click
        // inside it.
        retireHomePart(m_page);
    }
    const AppLocalizations texts = ui::catalogueOf(this);
    // The permission is read once per rebuild and copied into the builder below; a new role
    // reaches the button through setSession().
    const bool mayCheckout = can(m_options.session.roleKey, QStringLiteral("pos.checkout"));
    ui::KSliverPage::Options options;
    options.title = greeting();
    options.subtitle = subtitle();
    options.storageKey = QStringLiteral("home");
    // Gives the page its button for a new sale, or null for a role that may not check out.
    options.trailing = [this, mayCheckout, texts](QWidget& parent) -> QWidget* {
        if (!mayCheckout) {
            return nullptr;
        }
        // The page's own layout decides whether the space is compact; the window's size class is
        // only used when no page layout is found. A compact page gets the larger button size meant
        // for the till.
        const std::optional<ui::KPageLayout> layout = ui::KSliverPage::layoutOf(&parent);
        const bool compact = layout ? layout->compact() : ui::windowFormFactor(&parent) == ui::FormFactor::compact;
        auto* button = new ui::AppButton({ .label = texts.homeNewSale(),
                                             .onPressed = [this] { m_options.go(QStringLiteral("/pos")); },
                                             .size = compact ? ui::AppButtonSize::pos : ui::AppButtonSize::normal,
                                             .icon = 0xE535 },
            &parent);
        button->setObjectName(QStringLiteral("home-new-sale"));
        return button;
    };
    // Builds the page body from what the providers hold when it runs. The texts are captured by
    // value, because the local copy ends with rebuild().
    options.slivers = [this, texts](QWidget& parent, const ui::KPageLayout& layout) {
        auto* content = new QWidget(&parent);
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 8, 0, 24);
        column->setSpacing(0);
        auto* head = new QHBoxLayout;
        const ui::TarlexTheme& theme = ui::themeOf(&parent);
        QLabel* today
            = homeLabel(texts.commonToday(), theme.text().titleMedium.withColor(theme.palette().foreground), content);
        head->addWidget(today, 1);
        auto* reports = new ui::AppButton({ .label = texts.homeAllReports(),
                                              .onPressed = [this] { m_options.go(QStringLiteral("/reports")); },
                                              .variant = ui::AppButtonVariant::tertiary,
                                              .icon = 0xE2A3 },
            content);
        reports->setObjectName(QStringLiteral("home-all-reports"));
        head->addWidget(reports);
        column->addLayout(head);
        column->addSpacing(8);
        column->addWidget(figures(*content));
        column->addSpacing(16);
        // Asked once, so the choice of layout and the presence of the shift card cannot disagree.
        const bool shifts = shiftsVisible();
        // Two columns need both the width and a second card. At 760 with shifts the cards sit side
        // by side; at 759, or without shifts, they are stacked.
        const bool halves = layout.contentWidth() >= 760 && shifts;
        auto* cards = new QWidget(content);
        cards->setObjectName(halves ? QStringLiteral("home-cards-halves") : QStringLiteral("home-cards-column"));
        if (halves) {
            auto* row = new QHBoxLayout(cards);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(16);
            // The reorder card of the right half waits for the catalogue's stock
            // summary; until then the shift and the debts share the row.
            row->addWidget(shiftCard(*cards), 1);
            row->addWidget(debtsCard(*cards), 1);
        } else {
            auto* stack = new QVBoxLayout(cards);
            stack->setContentsMargins(0, 0, 0, 0);
            stack->setSpacing(0);
            // The gap is added together with the shift card, so the debts card starts at the top
            // when there is none.
            if (shifts) {
                stack->addWidget(shiftCard(*cards));
                stack->addSpacing(12);
            }
            stack->addWidget(debtsCard(*cards));
        }
        column->addWidget(cards);
        // The spacing belongs to the note and is added only when there is one.
        if (QWidget* note = syncNote(*content)) {
            column->addSpacing(16);
            column->addWidget(note);
        }
        // Takes up the spare height, so the cards stay at the top of a tall window instead of
        // spreading out.
        column->addStretch(1);
        return std::vector<QWidget*> { content };
    };
    auto* page = new ui::KSliverPage(std::move(options), this);
    // Remembered so that the next rebuild() can retire this page.
    m_page = page;
    layout()->addWidget(page);
    // A child added to a parent that is already visible starts out hidden, so a page built after
    // the first one has to be shown explicitly.
    page->show();
}

} // namespace tarlex::home
