/*
 * Builds the cards of a customer's account page, and the balance preview of the booking forms,
 * from data that is already loaded. overviewCards runs the card builders in display order and
 * leaves out a card that has nothing to show. One sign rule runs through labels, tones and
 * colours: above zero the customer owes, below zero the customer has credit. Theme, catalogue and
 * money format are read from a widget passed in, and the new widgets are created under the given
 * parent. A changed balance is shown by building new widgets that receive the earlier amounts to
 * fade from.
 */
#include "features/customers/face/detail_overview.h"

#include "core/format/phone.h"
#include "features/customers/face/aging_views.h"
#include "ui/catalogue.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/money_text.h"
#include "ui/controls/section_card.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/kit_icons.h"
#include "ui/motion.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarlex::ui {

namespace {

// Returns a finished copy of the style, so a label built with it keeps the colour the theme had at
// the time of the call.
TarlexTextStyle mutedSmall(const QWidget* context)
{
    const TarlexTheme& theme = themeOf(context);
    return theme.text().bodySmall.withColor(theme.palette().mutedForeground);
}

// Debt is the unwelcome case for the store, so the tone runs against the sign: 500 gives negative,
// -500 gives positive and 0 gives muted.
MoneyTone balanceTone(int64_t amount)
{
    return amount > 0 ? MoneyTone::negative : amount < 0 ? MoneyTone::positive : MoneyTone::muted;
}

// A rounded card surface.
class Card final : public QWidget {
public:
    explicit Card(QWidget* parent)
        : QWidget(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(8);
    }
    // The cast holds because the constructor installs a QVBoxLayout. A card given another kind of
    // layout would break it.
    QVBoxLayout* column() const { return static_cast<QVBoxLayout*>(layout()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const TarlexPalette& palette = paletteOf(this);
        painter.setPen(palette.border);
        painter.setBrush(palette.card);
        // The half-pixel inset centres the one-pixel border on whole pixels and keeps it inside
        // the widget. Without it the outer half of the line would be clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// The used share of a credit limit on a neutral track, fully rounded, 6 high.
class LimitBar final : public QWidget {
public:
    // `fill` is expected between 0 and 1, as limitFill returns it; the bar does not clamp it
    // again.
    LimitBar(double fill, QColor color, QWidget* parent)
        : QWidget(parent)
        , m_fill(fill)
        , m_color(std::move(color))
    {
        setObjectName(QStringLiteral("limit-bar"));
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(paletteOf(this).muted);
        painter.drawRoundedRect(QRectF(rect()), 3, 3);
        const double w = width() * m_fill;
        // Nothing used, or a customer in credit, leaves the bare track.
        if (w <= 0)
            return;
        // The bar grows from the start side. At a width of 200 and a fill of 0.25 it is 50 wide
        // and starts at x = 0, or at x = 150 in a right-to-left layout.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        painter.setBrush(m_color);
        painter.drawRoundedRect(QRectF(rtl ? width() - w : 0, 0, w, height()), 3, 3);
    }

private:
    double m_fill;
    QColor m_color;
};

// A tappable block in a tone's colours with icon, title and subtitle.
class BigActionButton final : public QAbstractButton {
public:
    BigActionButton(char32_t icon, QString title, QString subtitle, StatusTone tone, QWidget* parent)
        : QAbstractButton(parent)
        , m_icon(icon)
        , m_subtitle(std::move(subtitle))
        , m_tone(tone)
    {
        setText(title);
        setAccessibleName(title);
        // Reads the member and not the parameter, which the initializer list has already moved
        // from.
        setAccessibleDescription(m_subtitle);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        // Expanding both ways lets buttons that share a row divide its width and take the same
        // height, even when only one of them has to wrap.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        setMinimumHeight(72);
    }
    // The title and the subtitle wrap at word breaks where the button is narrow, so the button
    // asks for the room of their longest words.
    QSize sizeHint() const override
    {
        const TarlexTheme& theme = themeOf(this);
        // At this width the longest word of either text just fits, so wrapping can stay between
        // words. The height is then the one needed at that narrow width.
        const int width
            = std::max(longestWord(text(), titleFont(theme)), longestWord(m_subtitle, theme.text().bodySmall.font()))
            + kTextInset;
        return { width, heightForWidth(width) };
    }
    // The layout has to ask for a height per width, because a narrower button wraps into more
    // lines.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const TarlexTheme& theme = themeOf(this);
        // The room is 6 narrower than the text area paintEvent ends up with (74 taken off here, 32
        // + 36 = 68 there). The spare pixels mean that a text measured here does not need another
        // line when it is painted.
        const int room = width - kTextInset;
        const int lines = wrappedHeight(text(), titleFont(theme), theme.text().titleSmall.lineHeight(), room)
            + wrappedHeight(m_subtitle, theme.text().bodySmall.font(), theme.text().bodySmall.lineHeight(), room);
        // The 24 is the 12 of padding above and below that paintEvent takes off. Texts of 20 and
        // 32 give 52 + 24 = 76, while texts of 20 and 16 give 60 and are raised to the minimum of
        // 72.
        return std::max(72, lines + 24);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const TarlexTheme& theme = themeOf(this);
        const StatusColors colors = statusColors(theme.palette(), m_tone);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(shape, colors.background);
        // Keyboard focus gets the same tint as a press, and it is the only mark of focus this
        // button paints.
        if (isDown() || hasFocus())
            painter.fillPath(shape, withAlpha(colors.foreground, 0.08));
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QRect inner = rect().adjusted(16, 12, -16, -12);
        const QRect icon(rtl ? inner.right() - 24 : inner.left(), inner.center().y() - 12, 24, 24);
        painter.setPen(colors.foreground);
        painter.setFont(iconFont(24));
        painter.drawText(icon, Qt::AlignCenter, iconText(m_icon));
        // The 36 is the icon's 24 plus the gap of 12. Both also stand in kTextInset, so a change
        // here has to be made there too.
        const QRect text = rtl ? inner.adjusted(0, 0, -36, 0) : inner.adjusted(36, 0, 0, 0);
        // The side is already chosen for the layout direction, so AlignAbsolute is needed to stop
        // Qt from mirroring it a second time.
        const Qt::Alignment side = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
        // Measured again at the painted width, because the button can be wider than its size hint
        // and then needs fewer lines.
        const int titleHeight
            = wrappedHeight(this->text(), titleFont(theme), theme.text().titleSmall.lineHeight(), text.width());
        const int subHeight = wrappedHeight(
            m_subtitle, theme.text().bodySmall.font(), theme.text().bodySmall.lineHeight(), text.width());
        // Title and subtitle are centred as one block. With 80 of room and heights of 20 and 16
        // the title starts 22 below the top of the text area.
        const int top = text.y() + (text.height() - titleHeight - subHeight) / 2;
        painter.setFont(titleFont(theme));
        painter.drawText(QRect(text.x(), top, text.width(), titleHeight),
            int(side | Qt::AlignVCenter) | Qt::TextWordWrap, this->text());
        painter.setFont(theme.text().bodySmall.font());
        painter.drawText(QRect(text.x(), top + titleHeight, text.width(), subHeight),
            int(side | Qt::AlignVCenter) | Qt::TextWordWrap, m_subtitle);
    }

private:
    // The icon, the gap after it and the padding on both sides.
    static constexpr int kTextInset = 16 + 24 + 12 + 16 + 6;
    static QFont titleFont(const TarlexTheme& theme) { return theme.text().titleSmall.withWeight(600).font(); }
    // Splits at spaces only and returns 0 for an empty text. The width is measured with the font
    // the text is painted in, so both callers must pass that same font.
    static int longestWord(const QString& text, const QFont& font)
    {
        const QFontMetrics metrics(font);
        int widest = 0;
        for (const QString& word : text.split(u' ', Qt::SkipEmptyParts))
            widest = std::max(widest, metrics.horizontalAdvance(word));
        return widest;
    }
    // The height of the text wrapped at `width`, in whole lines of the style's height.
    static int wrappedHeight(const QString& text, const QFont& font, qreal lineHeight, int width)
    {
        const QFontMetrics metrics(font);
        // The tall rectangle leaves the height open, and a width of at least 1 keeps the rectangle
        // valid when the button is narrower than its inset.
        const QRect wrapped = metrics.boundingRect(QRect(0, 0, std::max(1, width), 10000), Qt::TextWordWrap, text);
        // Rounds up to whole lines: with a line spacing of 15, a height of 30 gives (30 + 14) / 15
        // = 2 lines and a height of 31 gives 3. An empty text still counts as one line.
        const int lines = std::max(1, (wrapped.height() + metrics.lineSpacing() - 1) / metrics.lineSpacing());
        // The font's own spacing only serves to count the lines; the height comes from the theme's
        // line height, which can differ from it.
        return int(std::ceil(lines * lineHeight));
    }
    char32_t m_icon;
    QString m_subtitle;
    StatusTone m_tone;
};

// The icon is a glyph of the icon font set as the button's text, so it takes the ButtonText
// colour, and the tooltip doubles as the name for screen readers. An empty `onTap` leaves a button
// that does nothing when clicked.
QToolButton* iconButton(
    char32_t icon, const QString& tip, const QColor& color, std::function<void()> onTap, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(iconText(icon));
    button->setFont(iconFont(20));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setMinimumSize(48, 48);
    button->setAutoRaise(true);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, color);
    button->setPalette(palette);
    // The button is the context object of the connection, so the stored callback goes away
    // together with it.
    QObject::connect(button, &QToolButton::clicked, button, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
    return button;
}

// Shows the bar and one line of text below it. The bar's colour follows limitTone, while the text
// changes only once the limit is exceeded, so from 0.8 on the bar already warns and the text still
// tells what is left.
QWidget* limitBlock(const CustomerDetailData& detail, const CreditCheck& credit, QWidget* parent)
{
    const AppLocalizations t = catalogueOf(parent);
    // A limit stored without a currency is read in the primary one.
    const QString currency = detail.customer.creditLimitCurrency.value_or(detail.env.primaryCode());
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("limit-block"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const StatusColors colors = statusColors(paletteOf(parent), limitTone(credit));
    column->addWidget(new LimitBar(limitFill(credit), colors.foreground, block));
    const QString limit = defaultMoneyFormat(parent, credit.limitMinor, currency);
    QLabel* line = nullptr;
    if (credit.over) {
        // Headroom is below zero once the limit is exceeded, so it is negated to show the excess:
        // a headroom of -2000 is shown as the amount 2000.
        const QString excess = defaultMoneyFormat(parent, -credit.headroomMinor, currency);
        const TarlexTheme& theme = themeOf(parent);
        line = plainTextLabel(t.customersLimitLineOver(limit, excess),
            theme.text().bodySmall.withColor(statusColors(theme.palette(), StatusTone::danger).foreground), block);
    } else {
        // The catalogue's parameters come in name order: what is left, then the limit.
        const QString left = defaultMoneyFormat(parent, credit.headroomMinor, currency);
        line = plainTextLabel(t.customersLimitLine(left, limit), mutedSmall(parent), block);
    }
    line->setObjectName(QStringLiteral("limit-line"));
    // The sentence holds two amounts and is translated, so it may need a second line on a narrow
    // card.
    line->setWordWrap(true);
    column->addWidget(line);
    return block;
}

} // namespace

QString balanceLabel(const QWidget* context, int64_t amountMinor)
{
    const AppLocalizations t = catalogueOf(context);
    if (amountMinor > 0)
        return t.customersBalanceOwes();
    if (amountMinor < 0)
        return t.customersBalanceCredit();
    return t.customersBalanceSettled();
}

QString balanceText(const QWidget* context, int64_t amountMinor, const QString& currencyCode)
{
    // A settled account has no amount to show, so the label stands alone.
    if (amountMinor == 0)
        return balanceLabel(context, 0);
    // The label already tells the direction, so the amount goes without its sign: -500 reads as
    // credit of 500, not of minus 500.
    const int64_t shown = amountMinor < 0 ? -amountMinor : amountMinor;
    return balanceLabel(context, amountMinor) + QLatin1Char(' ') + defaultMoneyFormat(context, shown, currencyCode);
}

double limitFill(const CreditCheck& credit)
{
    // Guards the division. A limit of zero or less counts as unused here, whatever the balance is.
    if (credit.limitMinor <= 0)
        return 0;
    // A balance of 2500 against a limit of 10000 gives 0.25. A balance of 12000 is held at 1, and
    // a credit of -300 at 0.
    return std::clamp(double(credit.balanceMinor) / double(credit.limitMinor), 0.0, 1.0);
}

StatusTone limitTone(const CreditCheck& credit)
{
    // `over` is asked first because the fill cannot tell a limit just reached from one exceeded:
    // both give 1. A balance of 8000 against 10000 gives 0.8 and already warns, while 7900 is
    // still ok.
    if (credit.over)
        return StatusTone::danger;
    return limitFill(credit) >= 0.8 ? StatusTone::warn : StatusTone::ok;
}

// Stacks one amount line per currency, the first one larger, and adds the limit block when the
// customer has credit data.
QWidget* balanceCard(const CustomerDetailData& detail, QWidget* parent, const std::optional<OrderedBalances>& before)
{
    auto* card = new Card(parent);
    card->setObjectName(QStringLiteral("balance-card"));
    // An account without balances becomes a single zero in the primary currency. This keeps
    // front() below valid, and it lets a first booking fade from 0, since the earlier balances
    // pass through the same step.
    const auto orZero = [&detail](const OrderedBalances& balances) {
        return balances.empty() ? OrderedBalances { { detail.env.primaryCode(), 0 } } : balances;
    };
    const OrderedBalances shown = orZero(detail.balances);
    const std::optional<OrderedBalances> was = before ? std::optional(orZero(*before)) : std::nullopt;
    auto* head = new QHBoxLayout();
    // The label follows the first balance only. Further currencies show their direction by the
    // tone of their own line.
    QLabel* label = plainTextLabel(balanceLabel(card, shown.front().second), mutedSmall(card), card);
    label->setObjectName(QStringLiteral("balance-label"));
    head->addWidget(label, 1);
    head->addWidget(standingBadge(detail.standing, card));
    card->column()->addLayout(head);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto& [code, amount] = shown[i];
        MoneyTextOptions options;
        options.minor = amount;
        options.currency = code;
        options.size = i == 0 ? MoneySize::total : MoneySize::title;
        options.tone = balanceTone(amount);
        // Any change of the amounts fades each line from what stood in its place.
        if (was && *was != shown && i < was->size())
            options.fadeFrom = MoneyFadeFrom { (*was)[i].second, (*was)[i].first, balanceTone((*was)[i].second) };
        auto* money = new MoneyText(std::move(options), card);
        money->setObjectName(QStringLiteral("balance-") + code);
        card->column()->addWidget(money, 0, Qt::AlignLeading);
    }
    if (detail.credit) {
        auto* divider = new QWidget(card);
        divider->setFixedHeight(1);
        // A plain QWidget paints a style sheet background only with this attribute; without it the
        // divider would be invisible.
        divider->setAttribute(Qt::WA_StyledBackground);
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(paletteOf(card).border.name()));
        card->column()->addSpacing(4);
        card->column()->addWidget(divider);
        card->column()->addSpacing(4);
        card->column()->addWidget(limitBlock(detail, *detail.credit, card));
    }
    return card;
}

// Each callback decides whether its button exists. Both buttons have the same stretch, so two
// share the row equally and a single one fills it.
QWidget* detailActions(std::function<void()> onPay, std::function<void()> onGive, QWidget* parent)
{
    if (!onPay && !onGive)
        return nullptr;
    const AppLocalizations t = catalogueOf(parent);
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("detail-actions"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Captures by reference, which is fine because it runs only within this call. The callback
    // itself is moved into the connection and lives as long as the button.
    auto add = [&](char32_t icon, QString title, QString subtitle, StatusTone tone, const char* key,
                   std::function<void()> onTap) {
        auto* button = new BigActionButton(icon, std::move(title), std::move(subtitle), tone, row);
        button->setObjectName(QString::fromLatin1(key));
        QObject::connect(button, &QAbstractButton::clicked, button, std::move(onTap));
        layout->addWidget(button, 1);
    };
    if (onPay)
        add(icons::handCoins.codePoint, t.customersActionReceive(), t.customersActionReceiveSub(), StatusTone::ok,
            "action-receive", std::move(onPay));
    if (onGive)
        add(icons::wallet.codePoint, t.customersActionGive(), t.customersActionGiveSub(), StatusTone::warn,
            "action-give", std::move(onGive));
    return row;
}

QWidget* agingCard(const CustomerDetailData& detail, QWidget* parent)
{
    auto* body = new QWidget(parent);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The summary is given the primary currency, the same one overviewCards checks for open debt
    // before it asks for this card.
    column->addWidget(new AgingSummary(detail.aging, detail.env.primaryCode(), body));
    QLabel* hint = plainTextLabel(catalogueOf(parent).customersAgingHint(), mutedSmall(parent), body);
    hint->setWordWrap(true);
    column->addWidget(hint);
    SectionCardOptions options;
    options.title = catalogueOf(parent).customersAgingTitle();
    auto* card = new SectionCard(std::move(options), body, parent);
    card->setObjectName(QStringLiteral("aging-card"));
    return card;
}

QWidget* contactCard(
    const CustomerDetailData& detail, std::function<void()> onCall, std::function<void()> onWhatsApp, QWidget* parent)
{
    const CustomerRow& customer = detail.customer;
    // A text of nothing but spaces counts as missing, so it neither brings up the card nor leaves
    // an empty row in it.
    const auto present = [](const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); };
    if (!present(customer.phone) && !present(customer.address) && !present(customer.note))
        return nullptr;
    const AppLocalizations t = catalogueOf(parent);
    const TarlexTheme& theme = themeOf(parent);
    auto* card = new Card(parent);
    card->setObjectName(QStringLiteral("contact-card"));
    // Adds one row of glyph and content to the card and returns it, so that the phone row can
    // append its buttons. The content takes all spare width, which pushes those buttons to the far
    // end.
    auto line = [&](char32_t icon, QWidget* content) {
        auto* row = new QHBoxLayout();
        row->setSpacing(12);
        QLabel* glyph = new QLabel(iconText(icon), card);
        glyph->setFont(iconFont(20));
        glyph->setStyleSheet(QStringLiteral("color: %1;").arg(theme.palette().mutedForeground.name()));
        row->addWidget(glyph, 0, Qt::AlignVCenter);
        row->addWidget(content, 1);
        card->column()->addLayout(row);
        return row;
    };
    if (present(customer.phone)) {
        // A phone number keeps its digits in left-to-right order, also on a right-to-left card.
        LtrTextOptions phoneStyle;
        phoneStyle.style = theme.text().bodyLarge;
        auto* phone = new LtrText(formatPhone(*customer.phone), phoneStyle, card);
        phone->setObjectName(QStringLiteral("contact-phone"));
        QHBoxLayout* row = line(icons::phone.codePoint, phone);
        QToolButton* call = iconButton(
            icons::phone.codePoint, t.customersCall(), theme.palette().foreground, std::move(onCall), card);
        call->setObjectName(QStringLiteral("contact-call"));
        row->addWidget(call);
        // The callback is tested before it is moved into the button. Both buttons belong to the
        // phone row, so a customer with just an address or a note gets neither.
        if (onWhatsApp) {
            QToolButton* chat = iconButton(icons::smartphone.codePoint, t.customersWhatsApp(),
                statusColors(theme.palette(), StatusTone::ok).foreground, std::move(onWhatsApp), card);
            chat->setObjectName(QStringLiteral("contact-whatsapp"));
            row->addWidget(chat);
        }
    }
    // Address and note differ only in text, icon and object name, so one loop builds both. The
    // tuples hold copies of the texts, and each is checked again because the card may exist for
    // the phone alone.
    for (const auto& [text, icon, key] : { std::tuple(customer.address, icons::store.codePoint, "contact-address"),
             std::tuple(customer.note, icons::bookOpen.codePoint, "contact-note") }) {
        if (!present(text))
            continue;
        QLabel* label = plainTextLabel(*text, theme.text().bodyMedium, card);
        label->setWordWrap(true);
        // An address in Latin letters keeps to the start side of a right-to-left card too.
        label->setAlignment(startAlignment(card->layoutDirection()) | Qt::AlignVCenter);
        label->setObjectName(QString::fromLatin1(key));
        line(icon, label);
    }
    return card;
}

std::vector<QWidget*> overviewCards(const CustomerDetailData& detail, const OverviewActions& actions, QWidget* parent,
    const std::optional<OrderedBalances>& balancesBefore)
{
    // The balance card is the one card that is present in any state of the account.
    std::vector<QWidget*> cards { balanceCard(detail, parent, balancesBefore) };
    if (QWidget* buttons = detailActions(actions.onPay, actions.onGive, parent))
        cards.push_back(buttons);
    // Only debt in the primary currency counts here: a customer who owes in another currency alone
    // gets no aging card.
    if (detail.openIn(detail.env.primaryCode()) > 0)
        cards.push_back(agingCard(detail, parent));
    if (QWidget* contact = contactCard(detail, actions.onCall, actions.onWhatsApp, parent))
        cards.push_back(contact);
    return cards;
}

namespace {

// A one-line plain text that cross-fades from an earlier text in its own colour (140 ms,
// none with reduced motion).
class FadingText final : public QLabel {
public:
    // `was` is the text to fade from, and an empty one means no fade. A change of colour alone is
    // enough to start one.
    FadingText(const QString& text, const TarlexTextStyle& style, QString was, QColor wasColor, QWidget* parent)
        : QLabel(text, parent)
        , m_was(std::move(was))
        , m_wasColor(std::move(wasColor))
    {
        setTextFormat(Qt::PlainText);
        setFont(style.font());
        // The colour goes into the label's palette because it is read in two places: by QLabel
        // once the text stands still, and by paintEvent while it fades.
        QPalette colours = palette();
        colours.setColor(QPalette::WindowText, style.color);
        setPalette(colours);
        setForegroundRole(QPalette::WindowText);
        if (!m_was.isEmpty() && (m_was != text || m_wasColor != style.color)) {
            m_fade = new MotionValue(*this, std::chrono::milliseconds(140), QEasingCurve::Linear, 0);
            m_fade->setTarget(1);
        }
    }
    // Without a fade there is no motion value, and the text counts as fully shown.
    double progress() const { return m_fade ? m_fade->value() : 1; }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // Once the fade is over, QLabel paints the text in its normal way.
        if (progress() >= 1) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font());
        // drawText gets plain flags, so the label's alignment is first turned into the real side
        // for the layout direction; otherwise the text could jump at the end of the fade.
        const int flags = int(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextSingleLine;
        // The two opacities add up to 1: at a progress of 0.25 the old text is drawn at 0.75 and
        // the new one at 0.25. The new text is drawn on top.
        painter.setOpacity(1 - progress());
        painter.setPen(m_wasColor);
        painter.drawText(contentsRect(), flags, m_was);
        painter.setOpacity(progress());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(contentsRect(), flags, text());
    }

private:
    QString m_was;
    QColor m_wasColor;
    MotionValue* m_fade = nullptr;
};

// Follows the sign rule of balanceTone, but returns a colour, since the preview is a plain text
// and not a money control.
QColor afterSaveColor(const TarlexTheme& theme, int64_t after)
{
    return after > 0 ? statusColors(theme.palette(), StatusTone::danger).foreground
        : after < 0  ? statusColors(theme.palette(), StatusTone::ok).foreground
                     : theme.palette().mutedForeground;
}

} // namespace

QWidget* afterSavePreview(int64_t before, int64_t after, const QString& currencyCode, QWidget* parent,
    const std::optional<ShownBalance>& shownAfter)
{
    const TarlexTheme& theme = themeOf(parent);
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("after-save"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The selector names the box, so its background and corners do not spread to the labels
    // inside. It has to match the object name set above.
    box->setStyleSheet(
        QStringLiteral("#after-save { background: %1; border-radius: 12px; }").arg(theme.palette().muted.name()));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(6);
    row->addWidget(plainTextLabel(catalogueOf(parent).customersAfterSave(), mutedSmall(parent), box));
    // Both stay unset when the preview being replaced showed the same amount and currency, and
    // FadingText then starts without a fade.
    QString was;
    QColor wasColor;
    if (shownAfter && *shownAfter != ShownBalance { after, currencyCode }) {
        was = balanceText(parent, shownAfter->amountMinor, shownAfter->currencyCode);
        wasColor = afterSaveColor(theme, shownAfter->amountMinor);
    }
    auto* now = new FadingText(balanceText(parent, after, currencyCode),
        theme.text().bodyMedium.withWeight(600).withColor(afterSaveColor(theme, after)), was, wasColor, box);
    now->setObjectName(QStringLiteral("after-save-after"));
    row->addWidget(now);
    // A save that changes nothing shows the balance once, without a struck copy beside it.
    if (before != after) {
        QLabel* struck = plainTextLabel(balanceText(parent, before, currencyCode), mutedSmall(parent), box);
        QFont font = struck->font();
        font.setStrikeOut(true);
        struck->setFont(font);
        struck->setObjectName(QStringLiteral("after-save-before"));
        row->addWidget(struck);
    }
    // Takes the spare width, so the texts stay together at the start side.
    row->addStretch(1);
    return box;
}

// Returns 1 also for a null preview or one without the label, so a caller that waits for the end
// of the fade is not held up.
double afterSaveFadeProgress(const QWidget* preview)
{
    const QLabel* label = preview ? preview->findChild<QLabel*>(QStringLiteral("after-save-after")) : nullptr;
    // FadingText has no meta-object of its own, so the search asks for a QLabel and this cast
    // finds the actual type.
    const auto* text = dynamic_cast<const FadingText*>(label);
    return text ? text->progress() : 1;
}

} // namespace tarlex::ui
