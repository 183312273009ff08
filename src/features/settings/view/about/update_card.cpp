/*
 * Renders the updater's published state as one card and passes the user's presses on to the update
 * service. A change in a watched provider runs rebuild(), which replaces the whole card and asks
 * body() for its content. body() picks the rows by phase and keeps nothing between runs, so what
 * it shows follows from the providers it reads. Presses go the other way, through check() and
 * install(), and neither of these touches the card itself. The free functions at the top turn
 * single values into a sentence, a percentage or a direction.
 */
#include "features/settings/view/about/update_card.h"
#include "features/settings/state/about/update_card_texts.h"

#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/format/datetime.h"
#include "core/state/provider_container.h"
#include "core/time/app_clock.h"
#include "data/providers/data_providers.h"
#include "features/settings/view/about/progress_strip.h"
#include "features/settings/view/hub/hub_icons.h"
#include "features/shell/state/update_reminder.h"
#include "l10n/gen/app_localizations.h"
#include "services/update/update_state.h"
#include "services/update/update_texts.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/section_card.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/provider_subscriber.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/tarlex_palette.h"
#include "ui/theme_scope.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tarlex::settings_about {

namespace icons = settings_hub::icons;

const state::Provider<DevicePlatform> updatePlatformProvider(
    [](state::Ref&) { return currentDevicePlatform(); }, { .name = "updatePlatformProvider" });

// The first character with a strong direction decides, and digits, spaces and punctuation are
// passed over: "2.0 Fixes" is left to right because of the F. Only the Hebrew and Arabic blocks
// and the Latin letter ranges count here, so a text in another script, like an empty one, gives no
// direction and the caller has to supply a fallback.
std::optional<Qt::LayoutDirection> paragraphDirection(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text.at(i).unicode();
        // A surrogate pair is read as one character and its second half is skipped. An unpaired
        // half keeps its own value, which lies in none of the ranges below.
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if ((code >= 0x0590 && code <= 0x08FF) || (code >= 0xFB1D && code <= 0xFDFF)
            || (code >= 0xFE70 && code <= 0xFEFF))
            return Qt::RightToLeft;
        if ((code >= U'A' && code <= U'Z') || (code >= U'a' && code <= U'z') || (code >= 0x00C0 && code <= 0x024F))
            return Qt::LeftToRight;
    }
    return std::nullopt;
}

QString updatePlatformSentence(const AppLocalizations& texts, DevicePlatform platform)
{
    switch (platform) {
    case DevicePlatform::android:
        return texts.settingsUpdateOnAndroid();
    case DevicePlatform::macos:
        return texts.settingsUpdateOnMac();
    case DevicePlatform::web:
        return texts.settingsUpdateOnWeb();
    case DevicePlatform::ios:
        return texts.settingsUpdateOnIos();
    // Linux shares the sentence for Windows. With no default case, a compiler that checks enum
    // switches can point out a new platform here.
    case DevicePlatform::windows:
    case DevicePlatform::linux:
        break;
    }
    return texts.settingsUpdateOnWindows();
}

// Gives a whole percentage from 0 to 100: 0.426 becomes 43, and 1.7 is held at 100. A missing or
// non-finite fraction counts as 0, which must be settled before the rounding because lround has no
// defined result for NaN or infinity.
int downloadPercent(std::optional<double> progress)
{
    const double fraction = progress.value_or(0.0);
    if (!std::isfinite(fraction))
        return 0;
    return int(std::lround(std::clamp(fraction * 100.0, 0.0, 100.0)));
}

namespace {

QLabel* glyph(char32_t code, const QColor& color, int size, QWidget& parent)
{
    auto* label = new QLabel(ui::iconText(code), &parent);
    label->setFont(ui::iconFont(size));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// An icon in the tone's colour and a text of medium weight beside it.
QWidget* line(char32_t icon, ui::StatusTone tone, const QString& text, QWidget& parent)
{
    const ui::TarlexTheme& theme = ui::themeOf(&parent);
    auto* row = new QWidget(&parent);
    row->setObjectName(QStringLiteral("update-line"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(8);
    // Aligned to the top so that the icon stays beside the first line when the text wraps.
    layout->addWidget(glyph(icon, ui::statusColors(theme.palette(), tone).foreground, 20, *row), 0, Qt::AlignTop);
    QLabel* label = ui::plainTextLabel(text, theme.text().bodyMedium.withWeight(QFont::Medium), row);
    label->setObjectName(QStringLiteral("update-line-text"));
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    return row;
}

QLabel* small(const QString& text, const QColor& color, QWidget& parent)
{
    QLabel* label = ui::plainTextLabel(text, ui::themeOf(&parent).text().bodySmall.withColor(color), &parent);
    label->setWordWrap(true);
    return label;
}

// The issue in its own tone, under the button that it concerns.
QWidget* issueNote(UpdateIssue issue, QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(&parent);
    QWidget* note
        = line(ui::statusToneIcon(updateIssueTone(issue)), updateIssueTone(issue), updateIssueText(l, issue), parent);
    // Replaces the general name that line() has set, so the note can be told apart from other
    // lines.
    note->setObjectName(QStringLiteral("update-issue"));
    return note;
}

// An empty onPressed gives a button with nothing to call, which is how body() blocks an action
// while still showing it. On a compact window the button is asked to expand, and the callers leave
// out the layout alignment to match.
ui::AppButton* button(const char* key, const QString& label, char32_t icon, std::function<void()> onPressed,
    bool compact, QWidget& parent)
{
    auto* made = new ui::AppButton(
        { .label = label, .onPressed = std::move(onPressed), .icon = icon, .expand = compact }, &parent);
    made->setObjectName(QString::fromLatin1(key));
    return made;
}

// The shared body of the phases in which the updater is at work: a text above a strip. Passing no
// fraction selects the strip that runs back and forth, while 0.0 selects an empty bar, so the two
// are not interchangeable.
QWidget* working(const QString& text, std::optional<double> fraction, QWidget& parent)
{
    auto* box = new QWidget(&parent);
    box->setObjectName(QStringLiteral("update-working"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    QLabel* label = ui::plainTextLabel(text, ui::themeOf(&parent).text().bodyMedium, box);
    label->setObjectName(QStringLiteral("update-working-text"));
    label->setWordWrap(true);
    column->addWidget(label);
    column->addWidget(new ProgressStrip(fraction, box));
    // Read out again with each new text.
    QAccessibleEvent event(label, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
    return box;
}

} // namespace

UpdateCard::UpdateCard(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
{
    setObjectName(QStringLiteral("update-card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    // These four are the values whose change must redraw the card: the update state, the busy flag
    // that blocks installing, the store for its time zone, and the session for its app mode. The
    // clock and the platform are read in body() without being watched, so they are taken as they
    // stand at each rebuild.
    m_subscriber->watch(updateStateProvider);
    m_subscriber->watch(app_state::posBusyProvider);
    m_subscriber->watch(app_state::currentStoreProvider);
    m_subscriber->watch(app_state::sessionProvider);
    rebuild();
}

// Does nothing when the container has no update service. The local shared pointer keeps the
// service alive for the length of the call, even if the provider's value is replaced meanwhile.
void UpdateCard::check()
{
    if (const std::shared_ptr<UpdateService> service = m_container.read(updateServiceProvider))
        service->check(false);
}

void UpdateCard::install()
{
    if (const std::shared_ptr<UpdateService> service = m_container.read(updateServiceProvider))
        service->installNow();
}

// Replaces the card as a whole instead of changing its rows. The old card is retired before the
// new one is added, so the layout is not left with two. A press on a button inside the card can
// lead back here, so the retired card may hold the button whose handler is still running.
void UpdateCard::rebuild()
{
    if (m_card) {
        ui::retireWidget(m_card, ui::Retire::detached);
    }
    auto* holder = new QWidget(this);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body(*holder));
    m_card = new ui::SectionCard({ .title = ui::catalogueOf(this).settingsUpdateTitle(),
                                     .icon = icons::update.codePoint,
                                     .padding = QMargins(16, 16, 16, 16) },
        holder, this);
    layout()->addWidget(m_card);
}

QWidget* UpdateCard::body(QWidget& parent)
{
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const ui::TarlexPalette& p = theme.palette();
    // Before a state has been published, a default-constructed one stands in, so the code below
    // needs no separate case for it.
    const UpdateState state = m_container.read(updateStateProvider).value_or(UpdateState {});
    const bool busy = m_container.read(app_state::posBusyProvider);
    const bool compact = ui::windowFormFactor(this) == ui::FormFactor::compact;

    auto* box = new QWidget(&parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto gap = [column](int size) { column->addSpacing(size); };

    // The phases that offer no button return early with a single row. Only idle and upToDate leave
    // the switch and go on to the text about the last check.
    switch (state.phase) {
    case UpdatePhase::checking:
        column->addWidget(working(l.settingsUpdateChecking(), std::nullopt, *box));
        return box;
    case UpdatePhase::downloading:
        // An unknown progress is shown as 0 in both the text and the bar, so a download keeps the
        // filled bar and does not switch to the running segment.
        column->addWidget(working(l.settingsUpdateDownloading(QString::number(downloadPercent(state.progress))),
            state.progress.value_or(0.0), *box));
        return box;
    case UpdatePhase::verifying:
        column->addWidget(working(l.settingsUpdateVerifying(), std::nullopt, *box));
        return box;
    case UpdatePhase::backingUp:
        column->addWidget(working(l.settingsUpdateBackingUp(), std::nullopt, *box));
        return box;
    case UpdatePhase::installing:
        column->addWidget(working(l.settingsUpdateInstalling(), std::nullopt, *box));
        return box;
    case UpdatePhase::handedOver:
        column->addWidget(line(icons::check.codePoint, ui::StatusTone::ok, l.settingsUpdateHandedOver(), *box));
        return box;
    case UpdatePhase::failed: {
        // A failed check downloaded and installed nothing: its line speaks of the check.
        const bool onlyChecked = state.issue
            ? *state.issue == UpdateIssue::checkFailed || *state.issue == UpdateIssue::checkInvalid
            : !state.version.has_value();
        column->addWidget(line(icons::error.codePoint, ui::StatusTone::danger,
            onlyChecked ? l.settingsUpdateCheckFailed() : l.settingsUpdateFailed(), *box));
        if (state.issue) {
            gap(8);
            column->addWidget(issueNote(*state.issue, *box));
        }
        gap(16);
        // A known version makes the retry an installation; without one the retry is a new check.
        const bool installs = state.version.has_value();
        std::function<void()> retry;
        // Being busy blocks only a retry that would install. A retry that merely checks stays
        // possible, and in the blocked case the function stays empty.
        if (!(installs && busy))
            retry
                = installs ? std::function<void()>([this] { install(); }) : std::function<void()>([this] { check(); });
        // No alignment lets the button fill the width on a compact window. Otherwise it keeps its
        // own width at the leading edge, which is the right one in a right-to-left layout.
        column->addWidget(button("update-retry", l.commonRetry(), icons::retry.codePoint, retry, compact, *box), 0,
            compact ? Qt::Alignment() : Qt::AlignLeading);
        return box;
    }
    case UpdatePhase::available:
    case UpdatePhase::required: {
        QLabel* title = ui::plainTextLabel(
            l.settingsUpdateAvailable(state.version.value_or(QString())), theme.text().titleMedium, box);
        title->setObjectName(QStringLiteral("update-available-title"));
        title->setWordWrap(true);
        column->addWidget(title);
        // Either sign is enough: a mandatory update shows its deadline while the phase is still
        // available, and the required phase shows it whatever the flag says.
        if (state.mandatory || state.phase == UpdatePhase::required) {
            gap(12);
            const QDateTime now = m_container.read(appClockProvider)->now();
            QWidget* deadline = line(
                icons::warning.codePoint, ui::StatusTone::warn, shell::updateDeadlineSentence(l, state, now), *box);
            deadline->setObjectName(QStringLiteral("update-deadline"));
            column->addWidget(deadline);
        }
        // Trimming first means that notes made only of spaces or line breaks show no box. Empty
        // lines between paragraphs survive and become empty labels.
        const QString notes = state.notes.value_or(QString()).trimmed();
        if (!notes.isEmpty()) {
            gap(12);
            auto* notesBox = new QWidget(box);
            notesBox->setObjectName(QStringLiteral("update-notes"));
            notesBox->setAutoFillBackground(true);
            QPalette palette = notesBox->palette();
            palette.setColor(QPalette::Window, p.muted);
            notesBox->setPalette(palette);
            auto* inner = new QVBoxLayout(notesBox);
            inner->setContentsMargins(12, 12, 12, 12);
            inner->setSpacing(4);
            inner->addWidget(ui::plainTextLabel(l.settingsUpdateNotes(), theme.text().labelMedium, notesBox));
            for (const QString& paragraphText : notes.split(QLatin1Char('\n'))) {
                QLabel* paragraph = small(paragraphText, p.foreground, *notesBox);
                paragraph->setObjectName(QStringLiteral("update-note-line"));
                // Each line gets its own direction, so an English line reads correctly within an
                // Arabic interface and the other way round. A line without a deciding letter, such
                // as "1.2.3", follows the card.
                const Qt::LayoutDirection direction = paragraphDirection(paragraphText).value_or(layoutDirection());
                paragraph->setLayoutDirection(direction);
                // The start of the paragraph's own direction.
                paragraph->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
                inner->addWidget(paragraph);
            }
            column->addWidget(notesBox);
        }
        gap(12);
        QLabel* safe = small(l.settingsUpdateDataSafe() + QLatin1Char(' ')
                + updatePlatformSentence(l, m_container.read(updatePlatformProvider)),
            p.mutedForeground, *box);
        safe->setObjectName(QStringLiteral("update-data-safe"));
        column->addWidget(safe);
        gap(16);
        // The delivery may bring its own wording for the action; if it has none, the general label
        // is used.
        const QString label = updateActionLabel(l, state.delivery).value_or(l.settingsUpdateNow());
        column->addWidget(
            button("update-install", label, icons::update.codePoint,
                busy ? std::function<void()>() : std::function<void()>([this] { install(); }), compact, *box),
            0, compact ? Qt::Alignment() : Qt::AlignLeading);
        // The reason for the blocked button takes the place of the issue, so the two notes do not
        // appear together.
        if (busy) {
            gap(8);
            QLabel* wait = small(l.settingsUpdateBusy(), ui::statusColors(p, ui::StatusTone::warn).foreground, *box);
            wait->setObjectName(QStringLiteral("update-busy"));
            column->addWidget(wait);
        } else if (state.issue) {
            gap(12);
            column->addWidget(issueNote(*state.issue, *box));
        }
        return box;
    }
    case UpdatePhase::idle:
    case UpdatePhase::upToDate:
        break;
    }
    // Idle and upToDate differ only by this line; the time of the last check and the check button
    // are common to both.
    if (state.phase == UpdatePhase::upToDate)
        column->addWidget(line(icons::check.codePoint, ui::StatusTone::ok, l.settingsUpdateUpToDate(), *box));
    // A device kept to itself ("this device only") checks only when asked (UpdateServiceImpl).
    const bool onRequest = m_container.read(app_state::sessionProvider).appMode == QStringLiteral("offline");
    // A text for the case that no check has been made. It is replaced below as soon as a time is
    // known, in offline mode too.
    QString checked = onRequest ? l.settingsUpdateOnRequest() : l.settingsUpdateNeverChecked();
    if (state.lastCheckedAt) {
        // The value is kept, not a pointer into a temporary.
        const auto current = m_container.read(app_state::currentStoreProvider);
        const auto store = current.valueOrNull();
        // The time is shown in the current store's zone. While the store is loading or there is
        // none, a default zone setting is used.
        const ZoneSetting zone = store && *store ? ZoneSetting((*store)->timezone) : ZoneSetting();
        checked = l.settingsUpdateLastChecked(formatDayTime(QVariant(*state.lastCheckedAt), l.localeName(), zone));
    }
    QLabel* when = small(checked, p.mutedForeground, *box);
    when->setObjectName(QStringLiteral("update-last-checked"));
    column->addWidget(when);
    gap(16);
    column->addWidget(
        button(
            "update-check", l.settingsUpdateCheck(), icons::sync.codePoint, [this] { check(); }, compact, *box),
        0, compact ? Qt::Alignment() : Qt::AlignLeading);
    return box;
}

} // namespace tarlex::settings_about
