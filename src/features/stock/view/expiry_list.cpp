#include "features/stock/view/expiry_list.h"

#include "l10n/gen/app_localizations.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/money_text.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/responsive.h"
#include "ui/text_lines.h"
#include "ui/theme_scope.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace tarlex::stock {

namespace {

constexpr int kPadX = 16;
constexpr int kPadY = 12;
constexpr int kTapMinHeight = 44;
constexpr int kBadgeHeight = 24;
constexpr int kBadgeIcon = 14;
constexpr int kInnerGap = 8;
constexpr double kCardRadius = 12;
// Room between the tiles above the list and its first card.
constexpr int kListTop = 12;

double advance(const QFont& font, const QString& text)
{
    return text.isEmpty() ? 0 : std::ceil(QFontMetricsF(font).horizontalAdvance(text)) + 1;
}

// `inner` mirrored inside `outer` for a right-to-left row.
QRect placed(const QRect& outer, const QRect& inner, Qt::LayoutDirection direction)
{
    return QStyle::visualRect(direction, outer, inner);
}

// Across a card `width` wide: inside its padding, what the quantity and value take at the end
// side, and the room that leaves the name.
double innerOf(int width)
{
    return std::max(0, width - 2 * kPadX);
}
double amountsAt(double amounts, double inner)
{
    return std::min(inner * 0.45, amounts);
}
double nameRoom(double amounts, int width)
{
    const double inner = innerOf(width);
    return inner - amountsAt(amounts, inner) - kInnerGap;
}

// No list is laid out this wide; a name that needs more never stands on one line.
constexpr int kWidest = 1 << 24;

// The narrowest width at which `holds` does, holding at every wider one as well (the name's
// room only grows with the width): from `near`, the width the sums give before rounding.
template <class Holds> int narrowestWhere(double near, const Holds& holds)
{
    int width = near >= kWidest ? kWidest : int(std::max(0.0, std::ceil(near)));
    while (width > 0 && holds(width - 1))
        --width;
    while (width < kWidest && !holds(width))
        ++width;
    return holds(width) ? width : ExpiryRowWidths::kNever;
}

// The narrowest width whose room for the name is at least `room`: the inner width needs
// `room` and the gap beside either 45% of itself or the whole amounts, whichever is less.
double widthForRoom(double amounts, double room)
{
    const double need = room + kInnerGap;
    return 2 * kPadX + std::min(need / 0.55, need + amounts);
}

} // namespace

std::unique_ptr<ExpiryListModel> expiryListModel(QObject* parent)
{
    return std::make_unique<ExpiryListModel>(
        [](const ExpiryListItem& item, int role) -> QVariant {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::AccessibleTextRole:
                return QStringList { item.name, item.badge, item.day, item.lotNumber, item.quantity, item.value }
                    .join(u' ')
                    .simplified();
            case LotIdRole:
                return item.row.entry.lot.id;
            case ProductIdRole:
                return item.row.product.id;
            case NameRole:
                return item.name;
            case BadgeRole:
                return item.badge;
            case ToneRole:
                return static_cast<int>(item.tone);
            case DayRole:
                return item.day;
            case LotNumberRole:
                return item.lotNumber;
            case QuantityRole:
                return item.quantity;
            case ValueRole:
                return item.value;
            case WriteOffRole:
                return item.writeOff;
            case TappableRole:
                return item.tappable;
            default:
                return {};
            }
        },
        [](const ExpiryListItem& item) { return item.row.entry.lot.id; }, parent);
}

ExpiryRowFonts expiryRowFonts(const QWidget* context)
{
    const ui::TarlexTheme& theme = ui::themeOf(context);
    return { theme.text().titleSmall.font(), theme.text().bodySmall.font() };
}

ExpiryRowWidths expiryRowWidths(const ExpiryListItem& item, const QFontMetricsF& name, const QFontMetricsF& value)
{
    const auto advance = [](const QFontMetricsF& metrics, const QString& text) {
        return text.isEmpty() ? 0 : std::ceil(metrics.horizontalAdvance(text)) + 1;
    };
    ExpiryRowWidths widths;
    widths.name = item.name.isEmpty() ? 0 : name.horizontalAdvance(item.name);
    widths.amounts = std::max(advance(name, item.quantity), advance(value, item.value));
    static const QRegularExpression breaks(QStringLiteral("[\\n\\r\\x{2028}\\x{2029}]"));
    widths.nameBreaks = item.name.contains(breaks);
    if (!item.name.isEmpty()) {
        // Found with the very sums the row's measure makes, so that no width between falls
        // to the other side by a rounding.
        widths.twoLinesFrom = narrowestWhere(
            widthForRoom(widths.amounts, 0), [&](int width) { return nameRoom(widths.amounts, width) > 0; });
        if (!widths.nameBreaks)
            widths.oneLineFrom = narrowestWhere(widthForRoom(widths.amounts, widths.name),
                [&](int width) { return !(widths.name > nameRoom(widths.amounts, width)); });
    }
    return widths;
}

int expiryNameLines(const ExpiryListItem& item, double room)
{
    if (item.name.isEmpty() || room <= 0)
        return 0;
    return item.widths.nameBreaks || item.widths.name > room ? 2 : 1;
}

// What every row shares, at the theme it was made for.
struct ExpiryRowDelegate::Shared {
    double nameLine = 0;
    double quantityLine = 0;
    double valueLine = 0;
    int buttonHeight = 0;
    double buttonLabel = 0; // the write-off label's width

    // The heights of a row's tap area and of its card, from its kind and its name's lines alone.
    int tapHeight(int nameLines, bool hasValue) const
    {
        const double texts = std::max(1, nameLines) * nameLine + 4 + kBadgeHeight;
        const double amounts = quantityLine + (hasValue ? 2 + valueLine : 0);
        return int(std::ceil(std::max({ double(kTapMinHeight), texts, amounts })));
    }
    int cardHeight(int tap, bool writeOff) const
    {
        return kPadY + tap + (writeOff ? kInnerGap + buttonHeight : 0) + kPadY;
    }
};

namespace {
// A row's kind, by what its height depends on besides its name: a value under the quantity,
// the write-off button under the content.
int kindOf(bool hasValue, bool writeOff)
{
    return (hasValue ? 1 : 0) | (writeOff ? 2 : 0);
}
constexpr int kKinds = 4;
// Rows changed in place up to this many are read each rather than all rows' kinds made anew.
constexpr int kRowsReadEach = 64;
} // namespace

ExpiryRowKind expiryRowKind(const ExpiryListItem& item)
{
    return { item.widths.twoLinesFrom, item.widths.oneLineFrom, kindOf(!item.value.isEmpty(), item.writeOff) };
}

std::shared_ptr<const ExpiryRowKinds> expiryRowKinds(const std::vector<ExpiryListItem>& items)
{
    auto kinds = std::make_shared<ExpiryRowKinds>();
    kinds->reserve(items.size());
    for (const ExpiryListItem& item : items)
        kinds->push_back(expiryRowKind(item));
    return kinds;
}

struct ExpiryRowDelegate::KindHeights {
    // By kind, then by lines of name (one, two): the row's height, gap under the card included.
    double of[kKinds][2] = {};
};

// The measures of one card at one width, from which both its height and its painting follow.
struct ExpiryRowDelegate::Measure {
    int nameLineCount = 0;
    QStringList nameLines;
    double nameLine = 0;
    double amountsWidth = 0;
    double quantityLine = 0;
    double valueLine = 0;
    int tapHeight = 0;
    int buttonWidth = 0;
    int buttonHeight = 0;
    int cardHeight = 0;
};

ExpiryRowDelegate::ExpiryRowDelegate(const ExpiryListModel& model, QWidget* view)
    : ui::ListItemDelegate(view)
    , m_model(model)
    , m_view(view)
{
}

ExpiryRowDelegate::Shared ExpiryRowDelegate::shared() const
{
    // Looked up once: the theme and the catalogue are found by walking up the widgets, which
    // at every row of a long list would cost more than the row's own sums. Kept only once the
    // list stands under a theme, and until that theme changes.
    if (m_shared)
        return *m_shared;
    const ui::TarlexTheme& theme = ui::themeOf(m_view);
    Shared made;
    made.nameLine = theme.text().titleSmall.lineHeight();
    made.quantityLine = theme.text().titleSmall.lineHeight();
    made.valueLine = ui::moneySizeMetrics(ui::MoneySize::small).amountSize * 1.25;
    made.buttonHeight = ui::appButtonHeight(ui::AppButtonSize::normal);
    made.buttonLabel = advance(theme.text().labelLarge.font(), ui::catalogueOf(m_view).expiryWriteOff());
    if (ui::ThemeScope* scope = ui::themeScopeOf(m_view)) {
        m_shared = std::make_shared<const Shared>(made);
        connect(
            scope, &ui::ThemeScope::changed, this, [this] { m_shared.reset(); }, Qt::SingleShotConnection);
    }
    return made;
}

ExpiryRowDelegate::Measure ExpiryRowDelegate::measure(const ExpiryListItem& item, int width, bool withLines) const
{
    const Shared shared = this->shared();
    Measure m;
    const double inner = innerOf(width);
    m.quantityLine = shared.quantityLine;
    m.valueLine = item.value.isEmpty() ? 0 : shared.valueLine;
    m.amountsWidth = amountsAt(item.widths.amounts, inner);
    m.nameLine = shared.nameLine;
    const double room = inner - m.amountsWidth - kInnerGap;
    m.nameLineCount = expiryNameLines(item, room);
    if (withLines && m.nameLineCount > 0)
        m.nameLines
            = ui::wrappedTextLines(item.name, ui::themeOf(m_view).text().titleSmall.font(), room, m.nameLineCount);
    m.tapHeight = shared.tapHeight(m.nameLineCount, !item.value.isEmpty());
    if (item.writeOff) {
        m.buttonHeight = shared.buttonHeight;
        m.buttonWidth
            = std::min(int(inner), int(shared.buttonLabel) + 2 * ui::appButtonPadding(ui::AppButtonSize::normal));
    }
    m.cardHeight = shared.cardHeight(m.tapHeight, item.writeOff);
    return m;
}

void ExpiryRowDelegate::takeRowKinds(std::shared_ptr<const ExpiryRowKinds> kinds)
{
    if (!kinds || kinds->size() != m_model.rows().size())
        return;
    m_kinds = std::move(kinds);
    m_kindsOf = m_model.generation();
}

const ExpiryRowKinds* ExpiryRowDelegate::rowKinds(const QAbstractItemModel& model) const
{
    if (&model != &m_model || !m_view)
        return nullptr;
    const std::vector<ExpiryListItem>& items = m_model.rows();
    if (!m_kinds || m_kindsOf != m_model.generation() || m_kinds->size() != items.size()) {
        // Reading every row here costs a pass over all of them on the interface thread (some
        // 10 ms at 200,000 lots): the screen hands the kinds made with the rows instead.
        m_kinds = expiryRowKinds(items);
        m_kindsOf = m_model.generation();
    }
    return m_kinds.get();
}

ExpiryRowDelegate::KindHeights ExpiryRowDelegate::kindHeights() const
{
    const Shared shared = this->shared();
    KindHeights heights;
    for (int kind = 0; kind < kKinds; ++kind) {
        for (const int lines : { 1, 2 })
            heights.of[kind][lines - 1]
                = shared.cardHeight(shared.tapHeight(lines, (kind & 1) != 0), (kind & 2) != 0) + kGap;
    }
    return heights;
}

bool ExpiryRowDelegate::heightsOf(
    ui::ListForm, const QAbstractItemModel& model, int first, int count, double width, double* heights) const
{
    if (&model != &m_model || !m_view || first < 0 || count < 0
        || size_t(first) + size_t(count) > m_model.rows().size())
        return false;
    const KindHeights table = kindHeights();
    const int at = int(width);
    const auto heightOf = [&](const ExpiryRowKind& row) {
        return table.of[row.kind][at >= row.twoLinesFrom && at < row.oneLineFrom ? 1 : 0];
    };
    if (count <= kRowsReadEach && (!m_kinds || m_kindsOf != m_model.generation())) {
        // A few rows changed in place, before the kinds made with them are handed over.
        for (int i = 0; i < count; ++i)
            heights[i] = heightOf(expiryRowKind(m_model.rows()[size_t(first + i)]));
        return true;
    }
    const ExpiryRowKinds& kinds = *rowKinds(model);
    for (int i = 0; i < count; ++i)
        heights[i] = heightOf(kinds[size_t(first + i)]);
    return true;
}

std::optional<double> ExpiryRowDelegate::heightsSum(
    ui::ListForm, const QAbstractItemModel& model, int count, double width) const
{
    const ExpiryRowKinds* kinds = rowKinds(model);
    if (!kinds || count < 0 || size_t(count) != kinds->size())
        return std::nullopt;
    const KindHeights table = kindHeights();
    const int at = int(width);
    double sum = 0;
    for (const ExpiryRowKind& row : *kinds)
        sum += table.of[row.kind][at >= row.twoLinesFrom && at < row.oneLineFrom ? 1 : 0];
    return sum;
}

double ExpiryRowDelegate::itemHeight(ui::ListForm, const QModelIndex& index, double width) const
{
    const ExpiryListItem* item = m_model.itemAt(index.row());
    if (!item)
        return 0;
    if (!m_view)
        return kTapMinHeight;
    return measure(*item, int(width), false).cardHeight + kGap;
}

bool ExpiryRowDelegate::pressableAt(
    const QStyleOptionViewItem& option, const QModelIndex& index, const QPoint& at) const
{
    const ExpiryListItem* item = m_model.itemAt(index.row());
    if (!item)
        return false;
    const ExpiryRowGeometry g = geometryOf(*item, option.rect, option.direction);
    return (item->writeOff && g.button.contains(at)) || (item->tappable && g.tap.contains(at));
}

ExpiryRowGeometry ExpiryRowDelegate::geometryOf(
    const ExpiryListItem& item, const QRect& rect, Qt::LayoutDirection direction) const
{
    ExpiryRowGeometry g;
    if (!m_view)
        return g;
    const Measure m = measure(item, rect.width(), false);
    g.card = QRect(rect.left(), rect.top(), rect.width(), m.cardHeight);
    g.tap = QRect(rect.left() + kPadX, rect.top() + kPadY, rect.width() - 2 * kPadX, m.tapHeight);
    if (item.writeOff) {
        // At the end side, under the content.
        const QRect start(rect.left() + rect.width() - kPadX - m.buttonWidth, g.tap.bottom() + 1 + kInnerGap,
            m.buttonWidth, m.buttonHeight);
        g.button = placed(g.card, start, direction);
    }
    return g;
}

void ExpiryRowDelegate::paintSurface(QPainter& painter, const ui::ListItemPaint& paint, const QModelIndex& index) const
{
    const ExpiryListItem* item = m_model.itemAt(index.row());
    if (!item || !m_view)
        return;
    const auto& palette = paint.theme->palette();
    const ExpiryRowGeometry g = geometryOf(*item, paint.rect.toRect(), paint.direction);
    QPainterPath card;
    card.addRoundedRect(QRectF(g.card), kCardRadius, kCardRadius);
    painter.fillPath(card, palette.card);
    if (item->tappable && paint.hovered)
        painter.fillPath(card, ui::withAlpha(palette.foreground, 0.03));
    if (paint.current && ui::FocusHighlight::keyboardMode()) {
        // Inside the row: a ring on its edge reached a pixel past it, which the row's update
        // when the keys moved on left behind.
        QPainterPath ring;
        ring.addRoundedRect(QRectF(g.card).adjusted(1, 1, -1, -1), kCardRadius - 1, kCardRadius - 1);
        painter.setPen(QPen(palette.ring, 2));
        painter.drawPath(ring);
    }
}

void ExpiryRowDelegate::paintContent(QPainter& painter, const ui::ListItemPaint& paint, const QModelIndex& index) const
{
    const ExpiryListItem* item = m_model.itemAt(index.row());
    if (!item || !m_view)
        return;
    const ui::TarlexTheme& theme = *paint.theme;
    const auto& palette = theme.palette();
    const Qt::LayoutDirection direction = paint.direction;
    const bool rtl = direction == Qt::RightToLeft;
    const QRect rect = paint.rect.toRect();
    const Measure m = measure(*item, rect.width(), true);
    const ExpiryRowGeometry g = geometryOf(*item, rect, direction);
    // The start column: name, then the badge line; the end column: quantity and value.
    const QRect tap = g.tap;
    const int amountsWidth = int(std::ceil(m.amountsWidth));
    const QRect textsLtr(tap.left(), tap.top(), std::max(0, tap.width() - amountsWidth - kInnerGap), tap.height());
    const QRect amountsLtr(tap.right() - amountsWidth + 1, tap.top(), amountsWidth, tap.height());
    const QRect texts = placed(tap, textsLtr, direction);
    const QRect amounts = placed(tap, amountsLtr, direction);
    // Absolute sides: the painter lays the texts out right to left, which would mirror a
    // relative alignment a second time and put the name on the left.
    const Qt::Alignment start = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    const Qt::Alignment end = (rtl ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute;
    const int textFlags = int(Qt::AlignVCenter | Qt::TextSingleLine);
    painter.setLayoutDirection(direction);

    const QFont title = theme.text().titleSmall.font();
    painter.setFont(title);
    painter.setPen(palette.cardForeground);
    double y = texts.top();
    for (const QString& line : m.nameLines) {
        painter.drawText(QRectF(texts.left(), y, texts.width(), m.nameLine), int(start) | textFlags, line);
        y += m.nameLine;
    }
    // The badge stands under the lines the height was measured for.
    y = texts.top() + std::max(1, m.nameLineCount) * m.nameLine + 4;

    // The badge: a pill in the tone's colours with its icon and text.
    const ui::StatusColors colours = ui::statusColors(palette, item->tone);
    const QFont badgeFont = theme.text().labelMedium.withWeight(600).font();
    const int badgeWidth = std::min(texts.width(), 8 + kBadgeIcon + 4 + int(advance(badgeFont, item->badge)) + 8);
    const QRect badgeLtr(textsLtr.left(), int(y), badgeWidth, kBadgeHeight);
    const QRect badge = placed(tap, badgeLtr, direction);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.background);
    painter.drawRoundedRect(QRectF(badge), kBadgeHeight / 2.0, kBadgeHeight / 2.0);
    painter.setPen(colours.foreground);
    painter.setFont(ui::iconFont(kBadgeIcon));
    painter.drawText(
        placed(badge, QRect(badge.left() + 8, badge.top() + (kBadgeHeight - kBadgeIcon) / 2, kBadgeIcon, kBadgeIcon),
            direction),
        Qt::AlignCenter, ui::iconText(ui::statusToneIcon(item->tone)));
    painter.setFont(badgeFont);
    const QRect badgeText = placed(badge,
        QRect(badge.left() + 8 + kBadgeIcon + 4, badge.top(), badge.width() - 8 - kBadgeIcon - 4 - 8, kBadgeHeight),
        direction);
    painter.drawText(badgeText, int(start) | textFlags,
        QFontMetricsF(badgeFont).elidedText(item->badge, Qt::ElideRight, badgeText.width()));

    // Beside the badge: the day (left to right) and the lot number, muted, cut to the room left.
    const QFont small = theme.text().bodySmall.font();
    painter.setFont(small);
    painter.setPen(palette.mutedForeground);
    int x = badgeLtr.right() + 1 + kInnerGap;
    for (const bool isDay : { true, false }) {
        const QString& part = isDay ? item->day : item->lotNumber;
        const int room = textsLtr.right() + 1 - x;
        if (part.isEmpty() || room <= 0)
            continue;
        const int width = std::min(room, int(advance(small, part)));
        const QRect box = placed(tap, QRect(x, int(y), width, kBadgeHeight), direction);
        const QString shown = QFontMetricsF(small).elidedText(part, Qt::ElideRight, width);
        if (isDay) {
            painter.setLayoutDirection(Qt::LeftToRight);
            painter.drawText(box, int(Qt::AlignLeft) | textFlags, shown);
            painter.setLayoutDirection(direction);
        } else {
            painter.drawText(box, int(start) | textFlags, shown);
        }
        x += width + kInnerGap;
    }

    // The end side: quantity, and under it the value.
    const double amountsHeight = m.quantityLine + (item->value.isEmpty() ? 0 : 2 + m.valueLine);
    double ay = amounts.top() + (amounts.height() - amountsHeight) / 2;
    painter.setFont(title);
    painter.setPen(palette.cardForeground);
    painter.drawText(QRectF(amounts.left(), ay, amounts.width(), m.quantityLine), int(end) | textFlags,
        QFontMetricsF(title).elidedText(item->quantity, Qt::ElideRight, amounts.width()));
    ay += m.quantityLine + 2;
    if (!item->value.isEmpty()) {
        ui::TarlexTextStyle money = theme.data().numeric;
        money.size = ui::moneySizeMetrics(ui::MoneySize::small).amountSize;
        money.weight = ui::moneySizeMetrics(ui::MoneySize::small).amountWeight;
        painter.setFont(money.font());
        painter.setPen(palette.mutedForeground);
        painter.setLayoutDirection(ui::moneyTextDirection(item->value));
        painter.drawText(QRectF(amounts.left(), ay, amounts.width(), m.valueLine),
            int(rtl ? Qt::AlignLeft | Qt::AlignAbsolute : Qt::AlignRight | Qt::AlignAbsolute) | textFlags, item->value);
        painter.setLayoutDirection(direction);
    }

    // The write-off: the secondary button's look.
    if (item->writeOff) {
        const ui::ButtonState state { .hovered = false, .focused = false };
        const ui::ButtonColors button = ui::appButtonColors(theme, ui::AppButtonVariant::secondary, false, state);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(g.button).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.fillPath(shape, button.fill);
        if (button.borderSide) {
            painter.setPen(QPen(*button.borderSide, 1));
            painter.drawPath(shape);
        }
        painter.setPen(button.content);
        const QFont label = theme.text().labelLarge.font();
        painter.setFont(label);
        const QRect text = g.button.adjusted(
            ui::appButtonPadding(ui::AppButtonSize::normal), 0, -ui::appButtonPadding(ui::AppButtonSize::normal), 0);
        painter.drawText(text, int(Qt::AlignCenter | Qt::TextSingleLine),
            QFontMetricsF(label).elidedText(ui::catalogueOf(m_view).expiryWriteOff(), Qt::ElideRight, text.width()));
    }
}

bool ExpiryRowDelegate::editorEvent(
    QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const ExpiryListItem* item = m_model.itemAt(index.row());
    if (!item || (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease))
        return ui::ListItemDelegate::editorEvent(event, model, option, index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const ExpiryRowGeometry g = geometryOf(*item, option.rect, option.direction);
    const QPoint at = mouse->position().toPoint();
    const bool onButton = item->writeOff && g.button.contains(at);
    const bool onTap = item->tappable && g.tap.contains(at);
    if (!onButton && !onTap)
        return false;
    if (event->type() == QEvent::MouseButtonRelease) {
        // On the next turn: what opens may change the rows.
        const int row = index.row();
        QTimer::singleShot(0, this, [this, row, onButton] {
            if (onButton)
                Q_EMIT writeOffRequested(row);
            else
                Q_EMIT openRequested(row);
        });
    }
    return true;
}

namespace {

// Hands a list its model when it is first shown.
class ModelAtFirstShow final : public QObject {
public:
    ModelAtFirstShow(ui::AdaptiveListView& list, QAbstractItemModel& model)
        : QObject(&list)
        , m_list(list)
        , m_model(&model)
    {
        list.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_list && event->type() == QEvent::Show) {
            m_list.removeEventFilter(this);
            if (m_model && !m_list.model())
                m_list.setModel(m_model);
            deleteLater();
        }
        return false;
    }

private:
    ui::AdaptiveListView& m_list;
    QPointer<QAbstractItemModel> m_model;
};

} // namespace

ui::AdaptiveListView* expiryList(ExpiryListModel& model, std::shared_ptr<const ExpiryRowKinds> kinds,
    std::optional<int> width, std::function<void(int row)> openRequested,
    std::function<void(int row)> writeOffRequested, QWidget* parent)
{
    ui::AdaptiveListView* list = ui::fittedRowList(parent);
    list->setObjectName(QStringLiteral("expiry-list"));
    list->setLeadingSpace(kListTop);
    auto* delegate = new ExpiryRowDelegate(model, list);
    delegate->takeRowKinds(std::move(kinds));
    list->setItemDelegate(delegate);
    if (width) {
        // Laid out at its width before its rows come: they are measured there as the model
        // comes, and never first at a new widget's 100 pixels.
        list->resize(*width, list->height());
        ui::layOutBeforeShowing(*list);
    }
    // The rows come at the list's first show, once its page has put it in its place: each new
    // parent polishes the list's style sheet again, and the style change has the list measure
    // every row anew, some milliseconds at a pharmacy's 200,000 lots.
    new ModelAtFirstShow(*list, model);
    QObject::connect(delegate, &ExpiryRowDelegate::openRequested, list, openRequested);
    QObject::connect(delegate, &ExpiryRowDelegate::writeOffRequested, list, writeOffRequested);
    // The write-off button is painted, not a widget of its own: Delete reaches it from the
    // keyboard, as Enter opens the row.
    list->setItemKeys([&model, openRequested, writeOffRequested](const QModelIndex& current, const QKeyEvent& event) {
        const ExpiryListItem* item = model.itemAt(current.row());
        if (!item)
            return false;
        if ((event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) && item->tappable) {
            openRequested(current.row());
            return true;
        }
        if (event.key() == Qt::Key_Delete && item->writeOff) {
            writeOffRequested(current.row());
            return true;
        }
        return false;
    });
    return list;
}

void expiryListTakeKinds(ui::AdaptiveListView& list, std::shared_ptr<const ExpiryRowKinds> kinds)
{
    if (auto* delegate = qobject_cast<ExpiryRowDelegate*>(list.itemDelegate()))
        delegate->takeRowKinds(std::move(kinds));
}

namespace {

ExpiryRowGeometry expiryGeometryOfRow(const ui::AdaptiveListView& list, int row)
{
    const auto* delegate = qobject_cast<const ExpiryRowDelegate*>(list.itemDelegate());
    const auto* model = dynamic_cast<const ExpiryListModel*>(list.model());
    const ExpiryListItem* item = model ? model->itemAt(row) : nullptr;
    if (!item || !delegate)
        return {};
    return delegate->geometryOf(*item, list.visualRect(model->index(row)), list.layoutDirection());
}

} // namespace

QRect expiryWriteOffRect(const ui::AdaptiveListView& list, int row)
{
    return expiryGeometryOfRow(list, row).button;
}

QRect expiryOpenRect(const ui::AdaptiveListView& list, int row)
{
    const auto* model = dynamic_cast<const ExpiryListModel*>(list.model());
    const ExpiryListItem* item = model ? model->itemAt(row) : nullptr;
    return item && item->tappable ? expiryGeometryOfRow(list, row).tap : QRect();
}

} // namespace tarlex::stock
