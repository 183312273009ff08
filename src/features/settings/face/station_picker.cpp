#include "features/settings/face/station_picker.h"

#include "ui/catalogue.h"
#include "ui/fonts.h"
#include "ui/forms/labeled_dropdown.h"
#include "ui/kit_icons.h"
#include "ui/settings/choice_list.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace tarlex::store_settings {

namespace {

constexpr int kPickerMaxWidth = 240;
constexpr int kPickerMinHeight = 48;
constexpr int kPickerPadding = 12;
constexpr int kPickerIconSize = 16;
// The font has no crossed-out printer: "ban" says "does not print".
constexpr ui::TarlexIcon kNoPrintIcon { 0xE051, "ban" };

const PrintStation* stationOf(const std::vector<PrintStation>& stations, const StationChoice& choice)
{
    if (!choice)
        return nullptr;
    for (const PrintStation& station : stations) {
        if (station.id == *choice)
            return &station;
    }
    return nullptr;
}

QString inheritLabel(const AppLocalizations& l, StationPickKind kind, const std::vector<PrintStation>& stations)
{
    if (kind == StationPickKind::product)
        return l.kitchenAssignLikeCategory();
    return l.kitchenAssignDefault(stations.empty() ? QString() : stations.front().name);
}

QString kindHint(const AppLocalizations& l, StationPickKind kind)
{
    return kind == StationPickKind::category ? l.kitchenPrintsInCategoryHint() : l.kitchenPrintsInProductHint();
}

} // namespace

bool isKnownStationChoice(const std::vector<PrintStation>& stations, const StationChoice& choice)
{
    return choice && (*choice == kNoStation || stationOf(stations, choice) != nullptr);
}

QString stationChoiceLabel(const AppLocalizations& l, StationPickKind kind, const std::vector<PrintStation>& stations,
    const StationChoice& choice)
{
    if (choice && *choice == kNoStation)
        return l.kitchenAssignNone();
    if (const PrintStation* station = stationOf(stations, choice))
        return station->name;
    return inheritLabel(l, kind, stations);
}

void pickPrintStation(const QWidget* context, StationPickKind kind, const std::vector<PrintStation>& stations,
    const StationChoice& current, std::function<void(std::optional<StationPick>)> done)
{
    const AppLocalizations l = ui::catalogueOf(context);
    ui::ChoiceSheetRequest<QString> request;
    request.title = l.kitchenPrintsIn();
    request.hint = kindHint(l, kind);
    // The inherit option's value is the empty text, which no station id can be.
    request.options.push_back({ QString(), inheritLabel(l, kind, stations), std::nullopt });
    for (const PrintStation& station : stations)
        request.options.push_back({ station.id, station.name, ui::icons::printer.codePoint });
    request.options.push_back({ kNoStation, l.kitchenAssignNone(), kNoPrintIcon.codePoint });
    request.selected = isKnownStationChoice(stations, current) ? *current : QString();
    ui::showChoiceSheet<QString>(context, std::move(request), [done = std::move(done)](std::optional<QString> picked) {
        if (!done)
            return;
        if (!picked) {
            done(std::nullopt);
            return;
        }
        done(StationPick { picked->isEmpty() ? StationChoice() : StationChoice(*picked) });
    });
}

StationPickerButton::StationPickerButton(StationPickKind kind, std::vector<PrintStation> stations,
    StationChoice current, std::function<void(const StationChoice&)> onChanged, QWidget* parent)
    : QAbstractButton(parent)
    , m_kind(kind)
    , m_stations(std::move(stations))
    , m_current(std::move(current))
    , m_onChanged(std::move(onChanged))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMaximumWidth(kPickerMaxWidth);
    const AppLocalizations l = ui::catalogueOf(this);
    setAccessibleName(l.kitchenPrintsIn() + QStringLiteral(": ") + label());
    connect(this, &QAbstractButton::clicked, this, [this] { openSheet(); });
}

QString StationPickerButton::label() const
{
    return stationChoiceLabel(ui::catalogueOf(this), m_kind, m_stations, m_current);
}

QSize StationPickerButton::sizeHint() const
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const QFontMetrics metrics(theme.text().labelLarge.font());
    const int width = 2 * kPickerPadding + metrics.horizontalAdvance(label()) + 2 * (kPickerIconSize + 8);
    return { std::min(width, kPickerMaxWidth), kPickerMinHeight };
}

QSize StationPickerButton::minimumSizeHint() const
{
    return { 96, kPickerMinHeight };
}

void StationPickerButton::paintEvent(QPaintEvent*)
{
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& palette = theme.palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    QColor fill = palette.card;
    if (tinted()) {
        fill = palette.accent;
        fill.setAlphaF(0.10);
    }
    painter.fillPath(path, fill);
    painter.setPen(QPen(hasFocus() ? palette.ring : palette.border, hasFocus() ? 2 : 1));
    painter.drawPath(path);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRect inner = rect().adjusted(kPickerPadding, 0, -kPickerPadding, 0);
    const QColor textColor = tinted() ? palette.foreground : palette.mutedForeground;
    painter.setPen(textColor);
    painter.setFont(ui::iconFont(kPickerIconSize));
    // The chevron at the end, the do-not-print mark at the start.
    const QRect chevron = rtl ? QRect(inner.left(), inner.top(), kPickerIconSize, inner.height())
                              : QRect(inner.right() - kPickerIconSize, inner.top(), kPickerIconSize, inner.height());
    painter.drawText(chevron, Qt::AlignCenter, ui::iconText(ui::icons::chevronDown.codePoint));
    if (rtl)
        inner.setLeft(chevron.right() + 8);
    else
        inner.setRight(chevron.left() - 8);
    if (m_current && *m_current == kNoStation) {
        const QRect mark = rtl ? QRect(inner.right() - kPickerIconSize, inner.top(), kPickerIconSize, inner.height())
                               : QRect(inner.left(), inner.top(), kPickerIconSize, inner.height());
        painter.drawText(mark, Qt::AlignCenter, ui::iconText(kNoPrintIcon.codePoint));
        if (rtl)
            inner.setRight(mark.left() - 8);
        else
            inner.setLeft(mark.right() + 8);
    }
    const QFont font = theme.text().labelLarge.font();
    painter.setFont(font);
    const QString text = QFontMetrics(font).elidedText(label(), Qt::ElideRight, inner.width());
    painter.drawText(inner, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute, text);
}

void StationPickerButton::openSheet()
{
    QPointer<StationPickerButton> self(this);
    pickPrintStation(this, m_kind, m_stations, m_current, [self](std::optional<StationPick> pick) {
        if (!self || !pick)
            return;
        if (self->m_onChanged)
            self->m_onChanged(pick->value);
    });
}

ui::LabeledDropdown* makeStationDropdown(StationPickKind kind, const std::vector<PrintStation>& stations,
    const StationChoice& current, std::function<void(const StationChoice&)> onChanged, QWidget* parent)
{
    const AppLocalizations l = ui::catalogueOf(parent);
    ui::LabeledDropdownOptions options;
    options.caption = l.kitchenPrintsIn();
    options.helperText = kindHint(l, kind);
    options.choices.push_back({ std::nullopt, inheritLabel(l, kind, stations) });
    for (const PrintStation& station : stations)
        options.choices.push_back({ station.id, station.name });
    options.choices.push_back({ kNoStation, l.kitchenAssignNone() });
    options.selected = isKnownStationChoice(stations, current) ? current : StationChoice();
    options.onChanged = std::move(onChanged);
    auto* dropdown = new ui::LabeledDropdown(std::move(options), parent);
    dropdown->setObjectName(
        kind == StationPickKind::category ? QStringLiteral("station-category") : QStringLiteral("station-product"));
    return dropdown;
}

} // namespace tarlex::store_settings
