/*
 * Shows the parked sales as rows and reports which one was tapped or discarded, without changing
 * any cart itself. `HeldCartsList` watches the held carts provider and rebuilds its whole content
 * on a change: a loading view, an empty state or the rows. A row's choice goes through the list's
 * `pick` to the sheet, which closes with the cart's id and a bool, and the close handler turns
 * that pair back into a `HeldPick` for `done`.
 */
#include "features/pos/view/dialogs/held_carts_sheet.h"

#include "core/format/datetime.h"
#include "core/i18n_field.h"
#include "core/state/provider_container.h"
#include "features/pos/state/pos_providers.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/money_text.h"
#include "ui/controls/sheet_row.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/provider_subscriber.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarlex::pos {

namespace {

constexpr char32_t kParkedSaleIcon = 0xE07F; // circle-pause
constexpr int kHeldLoadingHeight = 120;
constexpr int kHeldNamesShown = 3;

// The stored cart, or an empty one when the payload cannot be read: the row still offers
// the cart, and taking it reports the damage.
PosCart heldCartOf(const HeldCart& held)
{
    // With the empty cart, a row without a label is titled with a count of 0 items and lists no
    // names. The row's id and time come from the stored row and not from the payload, so its
    // buttons still work.
    try {
        return PosCart::fromJson(held.row.payload);
    } catch (const std::exception&) {
        return PosCart {};
    }
}

QWidget* heldCartRow(const HeldCart& held, const QString& currency, const PosTax& tax, const QString& timeZone,
    const std::function<void(const HeldPick&)>& pick, QWidget* parent)
{
    const AppLocalizations texts = ui::catalogueOf(parent);
    const ui::TarlexPalette& p = ui::paletteOf(parent);
    PosCart cart = heldCartOf(held);
    // A table's cart discount belongs to its whole bill, not to the parked lines.
    if (cart.tableId) {
        // `cart` is a local copy, so this changes only the total shown in the row and not the held
        // cart. It has to come before `totals` is called below.
        cart.cartDiscountBp = 0;
        cart.cartDiscountMinor = 0;
    }
    // A label of only spaces counts as none. The fallback counts lines, not quantities: one line
    // of five pieces reads as one item.
    const QString title = held.row.label && !held.row.label->trimmed().isEmpty()
        ? *held.row.label
        : texts.posItemsCount(static_cast<int64_t>(cart.lines.size()));
    QStringList names;
    for (const PosCartLine& line : cart.lines) {
        // A cart with five lines shows the names of its first three; the total still covers all of
        // them.
        if (names.size() >= kHeldNamesShown) {
            break;
        }
        names.push_back(pickI18n(line.nameI18n, texts.localeName()));
    }
    const bool rtl = parent->layoutDirection() == Qt::RightToLeft;
    // An empty name means the default zone setting, not a zone called "".
    const ZoneSetting zone = timeZone.isEmpty() ? ZoneSetting() : ZoneSetting(timeZone);
    QString subtitle = formatTime(QVariant::fromValue(held.row.updatedAt), zone);
    if (!names.isEmpty()) {
        // Right-to-left lists are joined with the Arabic comma. Without names, the subtitle is the
        // time alone.
        subtitle += QStringLiteral(" · ") + names.join(rtl ? QStringLiteral("\u060C ") : QStringLiteral(", "));
    }

    // Made inside the list, so that the amount is written in the list's language.
    auto* trailing = new QWidget(parent);
    auto* end = new QHBoxLayout(trailing);
    end->setContentsMargins(0, 0, 0, 0);
    end->setSpacing(4);
    auto* total = new ui::MoneyText(
        { .minor = cart.totals(&tax).totalMinor, .currency = currency, .size = ui::MoneySize::body }, trailing);
    total->setObjectName(QStringLiteral("held-total-") + held.row.id);
    end->addWidget(total);
    auto* discard = new QToolButton(trailing);
    discard->setObjectName(QStringLiteral("held-discard-") + held.row.id);
    discard->setText(ui::iconText(ui::icons::trash.codePoint));
    discard->setFont(ui::iconFont(20));
    discard->setToolTip(texts.posHeldDiscard());
    discard->setAccessibleName(texts.posHeldDiscard());
    discard->setAutoRaise(true);
    discard->setCursor(Qt::PointingHandCursor);
    discard->setMinimumSize(40, 40);
    QPalette danger = discard->palette();
    danger.setColor(QPalette::ButtonText, p.danger);
    discard->setPalette(danger);
    end->addWidget(discard);

    auto* row = new SheetRow(
        { .icon = kParkedSaleIcon, .title = title, .subtitle = subtitle, .trailing = trailing, .muteIcon = true },
        parent);
    row->setObjectName(QStringLiteral("held-row-") + held.row.id);
    // The id is copied because `held` refers to an element of the provider's list, which a later
    // rebuild may have replaced by the time a button is clicked.
    const QString id = held.row.id;
    QObject::connect(row, &QAbstractButton::clicked, row, [pick, id] { pick({ id, HeldChoice::take }); });
    // The discard button lies within the row, which is a button too. It accepts its own mouse
    // press, so a click on it does not also count as a tap that takes the cart. Both connections
    // end with the row.
    QObject::connect(discard, &QToolButton::clicked, row, [pick, id] { pick({ id, HeldChoice::discard }); });
    return row;
}

} // namespace

HeldCartsList::HeldCartsList(state::ProviderContainer& container, QString currency, PosTax tax, QString timeZone,
    std::function<void(const HeldPick&)> pick, std::function<void()> close, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_currency(std::move(currency))
    , m_tax(tax)
    , m_timeZone(std::move(timeZone))
    , m_pick(std::move(pick))
    , m_close(std::move(close))
{
    setObjectName(QStringLiteral("pos-held-list"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The callback carries no value; `rebuild` reads the provider again each time. The subscriber
    // is a child of this widget and goes away with it.
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(posHeldCartsProvider);
    // Draws the first content at once instead of waiting for a change.
    rebuild();
}

HeldCartsList::~HeldCartsList() = default;

// Replaces the content with what the provider holds now. No row is kept or updated in place, so
// nothing may hold on to a row widget across a change.
void HeldCartsList::rebuild()
{
    if (m_content) {
        // The old content is retired and not deleted on the spot, since a rebuild may be set off
        // by a click on a button inside it.
        ui::retireWidget(m_content, ui::Retire::nameless);
        m_content = nullptr;
    }
    const AppLocalizations texts = ui::catalogueOf(this);
    // `list` points into this value, so `held` must stay in scope until the rows are made.
    const state::AsyncValue<PosHeldCartList> held = m_container.read(posHeldCartsProvider);
    const PosHeldCartList* list = held.valueOrNull();
    // There are two levels to test: the provider may have no value, or its value may hold no list.
    // Both show the loading view; an existing list without entries is the empty state below.
    if (!list || !*list) {
        auto* loading = new ui::LoadingView(texts.commonLoading(), std::chrono::milliseconds(300), this);
        loading->setFixedHeight(kHeldLoadingHeight);
        m_content = loading;
    } else if ((*list)->empty()) {
        m_content = new ui::EmptyState({ .icon = kParkedSaleIcon,
                                           .title = texts.posHeldEmpty(),
                                           .actionLabel = texts.commonClose(),
                                           .onAction =
                                               [this] {
                                                   if (m_close) {
                                                       m_close();
                                                   }
                                               },
                                           .compact = true },
            this);
        m_content->setObjectName(QStringLiteral("pos-held-empty"));
    } else {
        auto* rows = new QWidget(this);
        auto* column = new QVBoxLayout(rows);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        // The rows get this wrapper, which looks up `m_pick` at the time of the click and does
        // nothing when it is empty.
        auto pick = [this](const HeldPick& choice) {
            if (m_pick) {
                m_pick(choice);
            }
        };
        for (const HeldCart& cart : **list) {
            column->addWidget(heldCartRow(cart, m_currency, m_tax, m_timeZone, pick, rows));
        }
        m_content = rows;
    }
    layout()->addWidget(m_content);
}

void showHeldCartsSheet(QWidget* context, state::ProviderContainer& container, QString currency, PosTax tax,
    QString timeZone, PosDone<HeldPick> done)
{
    const AppLocalizations texts = ui::catalogueOf(context);
    ui::AdaptiveSheetOptions options;
    options.title = texts.posHeldTitle();
    // The container is captured by reference and the list keeps a reference too, so it must
    // outlive the sheet. The other values are copies, as the builder and the list need them beyond
    // this function's own parameters.
    options.builder
        = [&container, currency, tax, timeZone, context](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        adoptContextLanguage(parent, context);
        QPointer<ui::AdaptiveSheet> shown(&sheet);
        return new HeldCartsList(
            container, currency, tax, timeZone,
            [shown](const HeldPick& pick) {
                if (shown) {
                    // The choice travels as a bool, true for take: taking cart "a1" closes with
                    // ("a1", true). A third choice would need another encoding here and in the
                    // handler below.
                    shown->close(QVariant(QVariantList { pick.id, pick.choice == HeldChoice::take }));
                }
            },
            [shown] {
                if (shown) {
                    shown->close(std::nullopt);
                }
            },
            &parent);
    };
    ui::AdaptiveSheet* sheet
        = ui::showAdaptiveSheet(context, std::move(options), [done](std::optional<QVariant> value) {
              if (!done) {
                  return;
              }
              // Only a list is a choice. The close button of the empty state and a dismissal bring
              // no list and end in none.
              if (value && value->typeId() == QMetaType::QVariantList) {
                  const QVariantList pair = value->toList();
                  done(HeldPick {
                      pair.value(0).toString(), pair.value(1).toBool() ? HeldChoice::take : HeldChoice::discard });
                  return;
              }
              done(std::nullopt);
          });
    // When no sheet comes back, the caller is answered here, so that it does not wait for a choice
    // nobody can make.
    if (!sheet && done) {
        done(std::nullopt);
    }
}

} // namespace tarlex::pos
