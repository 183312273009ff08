/*
 * Builds the keyboard help from plain data: one function lists the groups of keys, and the body
 * turns each row into a label with painted key caps. The body watches the till setup through a
 * subscriber, and every change passes through a refresh that rebuilds the column only if the
 * credit flag has changed. Texts and theme come from the widget the help was opened for, as long
 * as it lives. The opening function wires the body into a sheet and passes the closing on to the
 * caller.
 */
#include "features/pos/view/keys/key_help_sheet.h"

#include "features/pos/state/pos_setup_providers.h"
#include "l10n/gen/app_localizations.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/provider_subscriber.h"
#include "ui/styled_label.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarlex::pos {

namespace {

constexpr int kCapMinWidth = 28;
constexpr int kCapHeight = 28;
constexpr int kCapPadX = 8;
constexpr double kCapRadius = 6;
constexpr int kRowMinHeight = 40;

QWidget* helpRow(const KeyHelpRow& row, const ui::TarlexTheme& theme, QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("pos-key-row"));
    line->setMinimumHeight(kRowMinHeight);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    // The label takes all the spare width and wraps, so a long translation makes the row taller
    // than its minimum instead of squeezing the caps.
    QLabel* label
        = ui::plainTextLabel(row.label, theme.text().bodyMedium.withColor(theme.data().palette.foreground), line);
    label->setWordWrap(true);
    layout->addWidget(label, 1);

    // The caps stand at the line's end, but read left to right in every language.
    auto* caps = new QWidget(line);
    caps->setObjectName(QStringLiteral("pos-key-caps"));
    caps->setLayoutDirection(Qt::LeftToRight);
    auto* capsLayout = new QHBoxLayout(caps);
    capsLayout->setContentsMargins(0, 0, 0, 0);
    capsLayout->setSpacing(6);
    for (const QString& key : row.keys)
        capsLayout->addWidget(new KeyCap(key, caps));
    layout->addWidget(caps, 0, Qt::AlignVCenter);
    return line;
}

} // namespace

// Builds the rows afresh from the given texts on each call and touches no widget, so the result
// can be compared directly. It is a hand-written list: a key changed elsewhere has to be changed
// here too. Esc stands in two groups because its effect depends on where the focus is.
std::vector<KeyHelpGroup> keyHelpGroups(const AppLocalizations& texts, bool creditEnabled)
{
    const QString up = QStringLiteral("\u2191");
    const QString down = QStringLiteral("\u2193");
    const QString esc = QStringLiteral("Esc");
    std::vector<KeyHelpGroup> groups;
    groups.push_back({ texts.posKeysGroupResults(),
        {
            { { up, down }, texts.posKeysResultsMove() },
            { { QStringLiteral("Enter") }, texts.posKeysResultsAdd() },
            { { esc }, texts.posKeysSearchClear() },
        } });
    // The minus cap shows the minus sign, not the hyphen the key map reacts to.
    groups.push_back({ texts.posCart(),
        {
            { { up, down }, texts.posKeysCartMove() },
            { { QStringLiteral("+"), QStringLiteral("\u2212") }, texts.posKeysCartQty() },
            { { QStringLiteral("Del") }, texts.posKeysCartRemove() },
            { { esc }, texts.posKeysBackToSearch() },
        } });
    // Kept in a variable until its rows are complete, because the credit row goes in between F10
    // and the help key. With credit the group has eight rows, without it seven.
    KeyHelpGroup till { texts.posKeysGroupTill(),
        {
            { { QStringLiteral("F2") }, texts.posKeysHideItems() },
            { { QStringLiteral("F3") }, texts.posKeysSearch() },
            { { QStringLiteral("F4") }, texts.posKeysCustomer() },
            { { QStringLiteral("F7") }, texts.posKeysDiscount() },
            { { QStringLiteral("F8") }, texts.posKeysPayExact() },
            { { QStringLiteral("F10") }, texts.posKeysPay() },
        } };
    if (creditEnabled)
        till.rows.push_back({ { QStringLiteral("Ctrl"), QStringLiteral("D") }, texts.posKeysDebt() });
    till.rows.push_back({ { QStringLiteral("?") }, texts.posKeysHelp() });
    groups.push_back(std::move(till));
    return groups;
}

KeyCap::KeyCap(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
{
    setObjectName(QStringLiteral("pos-key-cap"));
    setLayoutDirection(Qt::LeftToRight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

// Measuring and painting both take the font from here; a size set in just one of them would let
// the text outgrow its cap.
QFont KeyCap::capFont() const
{
    ui::TarlexTextStyle style = ui::tarlexOf(this).mono;
    style.size = 12;
    return style.font();
}

QSize KeyCap::sizeHint() const
{
    const QFontMetricsF metrics(capFont());
    // The advance is rounded up before the padding is added: 21.6 gives 22 + 16 = 38. A text of
    // 7.2 gives 24, so the minimum of 28 applies.
    const int width = static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text))) + 2 * kCapPadX;
    return QSize(std::max(kCapMinWidth, width), kCapHeight);
}

void KeyCap::paintEvent(QPaintEvent*)
{
    const ui::TarlexPalette& palette = ui::paletteOf(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette.border, 1));
    painter.setBrush(palette.muted);
    // A pen one pixel wide is centred on its path, so the half-pixel inset keeps the whole border
    // inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCapRadius, kCapRadius);
    painter.setPen(palette.foreground);
    painter.setFont(capFont());
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

KeyHelpBody::KeyHelpBody(state::ProviderContainer& container, const QWidget* context, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_context(context)
{
    setObjectName(QStringLiteral("pos-key-help"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // The column has to exist by now, because a refresh fills it. The explicit refresh below
    // builds the first content without waiting for a change of the setup.
    m_subscriber = std::make_unique<ui::ProviderSubscriber>(container, [this] { refresh(); });
    m_subscriber->watch(posSetupProvider);
    refresh();
}

// Defined here because the header only declares the subscriber's type, and deleting it through the
// unique pointer needs the full type.
KeyHelpBody::~KeyHelpBody() = default;

void KeyHelpBody::refresh()
{
    const state::AsyncValue<std::optional<PosSetup>> setup = m_container.read(posSetupProvider);
    const std::optional<PosSetup>* value = setup.valueOrNull();
    // Three things must hold: the provider has a value, that value contains a setup, and the setup
    // allows credit. Until then the row for sales on account is left out.
    const bool credit = value && value->has_value() && (*value)->creditEnabled();
    // The built flag matters on the first pass: credit starts as false, so a till without credit
    // would look unchanged and the sheet would stay empty.
    if (m_built && credit == m_credit)
        return;
    m_credit = credit;
    rebuild();
}

void KeyHelpBody::rebuild()
{
    m_built = true;
    // The old rows must go first, or a change of the credit flag would add a second full list
    // below the first.
    ui::clearLayout(*m_column, ui::Retire::immediately);
    // The pointer turns null when the till's widget is destroyed; the body then uses its own
    // catalogue and theme.
    const QWidget* source = m_context ? m_context.data() : this;
    const AppLocalizations texts = ui::catalogueOf(source);
    const ui::TarlexTheme& theme = ui::themeOf(source);
    const QColor muted = theme.data().palette.mutedForeground;

    QLabel* intro = ui::plainTextLabel(texts.posKeysIntro(), theme.text().bodyMedium.withColor(muted), this);
    intro->setObjectName(QStringLiteral("pos-key-intro"));
    intro->setWordWrap(true);
    m_column->addWidget(intro);

    for (const KeyHelpGroup& group : keyHelpGroups(texts, m_credit)) {
        m_column->addSpacing(16);
        QLabel* title
            = ui::plainTextLabel(group.title, theme.text().titleSmall.withColor(theme.data().palette.foreground), this);
        title->setObjectName(QStringLiteral("pos-key-group"));
        m_column->addWidget(title);
        m_column->addSpacing(4);
        for (const KeyHelpRow& row : group.rows)
            m_column->addWidget(helpRow(row, theme, this));
    }

    m_column->addSpacing(16);
    QLabel* scanner = ui::plainTextLabel(texts.posKeysScannerFirst(), theme.text().bodySmall.withColor(muted), this);
    scanner->setObjectName(QStringLiteral("pos-key-scanner-first"));
    scanner->setWordWrap(true);
    m_column->addWidget(scanner);
}

void showKeyHelpSheet(QWidget* context, state::ProviderContainer& container, std::function<void()> closed)
{
    const AppLocalizations texts = ui::catalogueOf(context);
    ui::AdaptiveSheetOptions options;
    options.title = texts.posKeysOpen();
    // The container is captured by reference and kept by the body, so it must outlive the sheet.
    // The context is held weakly and may go earlier.
    options.builder = [&container, till = QPointer<QWidget>(context)](QWidget& parent, ui::AdaptiveSheet&) -> QWidget* {
        return new KeyHelpBody(container, till.data(), &parent);
    };
    // The callback gets a copy of `closed`, because the original is still needed below: when no
    // sheet comes back, it is called there so that the caller is not left waiting.
    ui::AdaptiveSheet* sheet = ui::showAdaptiveSheet(context, std::move(options), [closed](std::optional<QVariant>) {
        if (closed)
            closed();
    });
    if (!sheet && closed)
        closed();
}

} // namespace tarlex::pos
