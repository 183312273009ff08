/*
 * Collects the opening amounts of a shift as typed text and converts them to minor units only on
 * submit. The typed texts live in m_texts and the currencies picked later in m_added;
 * entryOptions() feeds both to the entry widget as a snapshot, so a change to either must be
 * followed by m_entry->update. Submitted floats leave the sheet as a QVariant close value and are
 * unpacked again for the caller. ensureOpenShift offers this sheet and a notice function as ports
 * to ensureOpenShiftWith, which runs the gate.
 */
#include "features/shifts/face/open_shift_sheet.h"

#include "features/shifts/face/shift_elements.h"
#include "features/shifts/state/cash_text.h"
#include "l10n/gen/app_localizations.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_sheet.h"
#include "ui/controls/app_button.h"
#include "ui/kit_icons.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace tarlex::shifts {

OpenShiftSheet::OpenShiftSheet(std::vector<QString> currencies, std::vector<QString> extra,
    std::function<void(OpeningFloats)> onSubmit, std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent)
    , m_currencies(std::move(currencies))
    , m_extra(std::move(extra))
    , m_onSubmit(std::move(onSubmit))
{
    setObjectName(QStringLiteral("open-shift-sheet"));
    const AppLocalizations texts = ui::catalogueOf(parent);
    const ui::TarlexTheme& theme = ui::themeOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* hint = ui::plainTextLabel(
        texts.shiftsOpenHintOptional(), theme.text().bodyMedium.withColor(theme.palette().mutedForeground), this);
    hint->setWordWrap(true);
    column->addWidget(hint);
    // entryOptions() runs while m_entry is still null. Only the onChanged callback it builds reads
    // m_entry, so that callback must not fire before this assignment.
    m_entry = new CashCountEntry(entryOptions(), this);
    column->addWidget(m_entry);
    m_offers = new QWidget(this);
    column->addWidget(m_offers);
    rebuildOffers();
    auto* open = new ui::AppButton(ui::AppButtonOptions {
        .label = texts.shiftsOpen(), .onPressed = [this] { submit(); }, .size = sheetButtonSize(parent) });
    open->setObjectName(QStringLiteral("shift-open-submit"));
    column->addWidget(sheetButtons(this, texts.commonCancel(), std::move(onCancel), open));
}

// The given currencies come first, then the added ones in the order they were picked: USD with EUR
// added later gives USD, EUR. The entry rows and floats() both follow this order.
std::vector<QString> OpenShiftSheet::shown() const
{
    std::vector<QString> all = m_currencies;
    all.insert(all.end(), m_added.begin(), m_added.end());
    return all;
}

CashCountEntryOptions OpenShiftSheet::entryOptions()
{
    return CashCountEntryOptions { .currencies = shown(),
        .texts = m_texts,
        .onChanged =
            [this](CashTexts next) {
                // The new texts must be stored before the options are rebuilt, because
                // entryOptions() reads m_texts; the other way round the entry would be handed the
                // old text.
                m_texts = std::move(next);
                m_entry->update(entryOptions());
            },
        .label = ui::catalogueOf(this).shiftsOpening(),
        .expected = std::nullopt,
        .differences = std::nullopt,
        .onSubmit = [this] { submit(); },
        .roundedCurrency = std::nullopt };
}

void OpenShiftSheet::rebuildOffers()
{
    // A widget that already has a layout does not take a second one, so the old one is deleted
    // first. Deleting a layout leaves its widgets alive, which is why the buttons are retired
    // separately.
    delete m_offers->layout();
    for (QWidget* old : m_offers->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The mark lets the last loop tell a retired button that is still a child of m_offers from
        // a fresh one.
        old->setProperty("gone", true);
        ui::retireWidget(old);
    }
    auto* row = new QVBoxLayout(m_offers);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const AppLocalizations texts = ui::catalogueOf(this);
    const std::vector<QString> now = shown();
    for (const QString& code : m_extra) {
        // With EUR and GBP as extras and EUR already added, only GBP is still offered.
        if (std::find(now.begin(), now.end(), code) != now.end())
            continue;
        auto* offer = new ui::AppButton(ui::AppButtonOptions { .label = texts.shiftsAlsoCount(code),
                                            .onPressed = [this, code] { addCurrency(code); },
                                            .variant = ui::AppButtonVariant::tertiary,
                                            .icon = ui::icons::plus.codePoint },
            m_offers);
        offer->setObjectName(QStringLiteral("shift-also-count-") + code);
        offer->setMinimumHeight(48);
        row->addWidget(offer, 0, Qt::AlignLeading);
    }
    // A child created under a parent that is already visible stays hidden until it is shown
    // explicitly, so the fresh offers are shown here.
    for (QWidget* offer : m_offers->findChildren<ui::AppButton*>(QString(), Qt::FindDirectChildrenOnly))
        offer->setVisible(!offer->property("gone").toBool());
    // Hidden when nothing is left to offer, so that the column keeps no spacing for it.
    m_offers->setVisible(row->count() > 0);
}

void OpenShiftSheet::addCurrency(const QString& code)
{
    const std::vector<QString> now = shown();
    if (std::find(now.begin(), now.end(), code) != now.end())
        return;
    // When an offer is pressed, code refers to the string held by that button's callback, so it is
    // copied before rebuildOffers() retires the button.
    m_added.push_back(code);
    m_entry->update(entryOptions());
    rebuildOffers();
}

OpeningFloats OpenShiftSheet::floats() const
{
    OpeningFloats out;
    for (const QString& code : shown()) {
        // A currency without typed text is converted from an empty string rather than skipped:
        // with USD and EUR shown and only USD typed, two floats still come out.
        const auto it = m_texts.find(code);
        out.emplace_back(code, cashTextToMinor(it == m_texts.end() ? QString() : it->second, code));
    }
    return out;
}

void OpenShiftSheet::submit()
{
    if (m_onSubmit)
        m_onSubmit(floats());
}

namespace {

QVariant floatsToVariant(const OpeningFloats& floats)
{
    QVariantList list;
    // Each pair is wrapped in a QVariant of its own, since appending a bare QVariantList would
    // splice its items into the outer list. USD with 5000 becomes one inner list of "USD" and
    // 5000.
    for (const auto& [code, minor] : floats)
        list.append(QVariant(QVariantList { code, QVariant::fromValue<qlonglong>(minor) }));
    return list;
}

// The inverse of floatsToVariant. Items that are not pairs are skipped, and a value that is no
// list gives no floats.
OpeningFloats floatsFromVariant(const QVariant& value)
{
    OpeningFloats out;
    for (const QVariant& item : value.toList()) {
        const QVariantList pair = item.toList();
        if (pair.size() == 2)
            out.emplace_back(pair[0].toString(), pair[1].toLongLong());
    }
    return out;
}

} // namespace

void showOpenShiftSheet(QWidget* context, std::vector<QString> currencies, std::vector<QString> extra,
    std::function<void(std::optional<OpeningFloats>)> done)
{
    ui::AdaptiveSheetOptions options;
    options.title = ui::catalogueOf(context).shiftsOpen();
    options.maxWidth = 520;
    options.builder = [currencies, extra](QWidget& parent, ui::AdaptiveSheet& sheet) -> QWidget* {
        // The sheet may be gone by the time a button callback runs, so both callbacks check this
        // guarded pointer before closing it.
        QPointer<ui::AdaptiveSheet> alive(&sheet);
        return new OpenShiftSheet(
            currencies, extra,
            [alive](OpeningFloats floats) {
                if (alive)
                    alive->close(floatsToVariant(floats));
            },
            [alive] {
                if (alive)
                    alive->close();
            },
            &parent);
    };
    ui::AdaptiveSheet* sheet
        = ui::showAdaptiveSheet(context, std::move(options), [done](std::optional<QVariant> value) {
              if (!done)
                  return;
              if (!value)
                  done(std::nullopt);
              else
                  done(floatsFromVariant(*value));
          });
    // Without a sheet nothing can be closed later, so the caller gets its answer here.
    if (!sheet && done)
        done(std::nullopt);
}

void ensureOpenShift(QWidget* context, state::ProviderContainer& container,
    std::function<void(const QString&, ui::NoticeKind)> notify, std::function<void(bool)> done)
{
    const AppLocalizations texts = ui::catalogueOf(context);
    // The gate may call its ports after the screen is destroyed. A lost screen then counts as a
    // dismissed sheet, and a message without a notify function is dropped.
    QPointer<QWidget> alive(context);
    GatePorts ports;
    ports.showSheet = [alive](std::vector<QString> currencies, std::vector<QString> extra,
                          std::function<void(std::optional<OpeningFloats>)> sheetDone) {
        if (!alive) {
            sheetDone(std::nullopt);
            return;
        }
        showOpenShiftSheet(alive, std::move(currencies), std::move(extra), std::move(sheetDone));
    };
    ports.notify = [alive, notify](const QString& text, ui::NoticeKind kind) {
        if (notify)
            notify(text, kind);
        else if (alive)
            ui::showNotice(alive, text, kind);
    };
    ports.openedText = texts.shiftsOpened();
    ports.failedText = texts.shiftsOpenFailed();
    ensureOpenShiftWith(context, shiftPortsOf(container), std::move(ports), std::move(done));
}

} // namespace tarlex::shifts
