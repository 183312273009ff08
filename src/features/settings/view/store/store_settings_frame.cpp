/*
 * Keeps one content widget in step with two providers, the current store and the member's
 * permission. Each change runs rebuild(), which picks the state to show and passes the new widget
 * to replace(), where m_content and m_shown are set together. m_formStoreId is filled only while a
 * form is shown and lets a new row of the same store reach that form instead of replacing it. The
 * free functions serve the forms: a factory for the Save button, the newest store row, and the
 * notice after a save.
 */
#include "features/settings/view/store/store_settings_frame.h"

#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/state/provider_container.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/container_scope.h"
#include "ui/controls/app_button.h"
#include "ui/controls/notices.h"
#include "ui/controls/state_views.h"
#include "ui/provider_subscriber.h"
#include "ui/settings/settings_page.h"

#include <QVBoxLayout>

namespace tarlex::store_settings {

std::function<ui::AppButton*(QWidget& parent)> settingsSaveButton(
    QString objectName, std::function<void()> save, const bool& saving)
{
    // Capturing the reference parameter by reference binds to the caller's flag itself, so the
    // flag is read anew each time a button is built. A copy would freeze the value it had when the
    // factory was made.
    return [objectName = std::move(objectName), save = std::move(save), &saving](QWidget& parent) {
        auto* button = new ui::AppButton(
            { .label = ui::catalogueOf(&parent).commonSave(), .onPressed = save, .busy = saving }, &parent);
        button->setObjectName(objectName);
        return button;
    };
}

StoreSettingsFrame::StoreSettingsFrame(
    state::ProviderContainer& container, StoreSettingsFrameOptions options, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_options(std::move(options))
{
    ui::attachContainerScope(*this, container);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(app_state::currentStoreProvider);
    m_subscriber->watch(app_state::canProvider(m_options.permission));
    rebuild();
}

// `state` arrives without a parent; it is wrapped in a SettingsPageState when the page builds its
// children.
QWidget* StoreSettingsFrame::statePage(QWidget* state)
{
    auto* page
        = new ui::SettingsPage({ .title = m_options.title,
                                   .subtitle = m_options.subtitle,
                                   .children =
                                       [state](QWidget& parent, const ui::KPageLayout&) {
                                           return std::vector<QWidget*> { new ui::SettingsPageState(state, &parent) };
                                       } },
            this);
    return page;
}

void StoreSettingsFrame::rebuild()
{
    const state::AsyncValue<std::optional<StoreRow>> store = m_container.read(app_state::currentStoreProvider);
    const AppLocalizations l = ui::catalogueOf(this);
    if (!store.hasValue()) {
        m_formStoreId.reset();
        if (store.hasError()) {
            // An error page already on show is kept when the provider reports again without a
            // value.
            if (m_shown != Shown::error || !m_content)
                replace(statePage(new ui::ErrorView(l.commonErrorGeneric(), {},
                            [this] { m_container.invalidate(app_state::currentStoreProvider); })),
                    Shown::error);
        } else if (m_shown != Shown::loading || !m_content) {
            // m_shown starts as loading before any widget exists, so it is the test of m_content
            // that lets the first page be built. Later calls keep the page, and its delay before
            // the spinner runs on undisturbed.
            replace(statePage(new ui::LoadingView(l.commonLoading())), Shown::loading);
        }
        return;
    }
    const std::optional<StoreRow>& row = store.value();
    // Here loading has finished and there is no store, which differs from the case above, where no
    // value has come yet.
    if (!row) {
        m_formStoreId.reset();
        replace(statePage(new ui::EmptyState({ .title = l.commonNotFound() })), Shown::empty);
        return;
    }
    const bool mayWrite = m_container.read(app_state::canProvider(m_options.permission));
    // Without a form callback even a member who may write gets the read-only view.
    if (mayWrite && m_options.form) {
        // With a form open for store "a", a new row of "a" goes to that form and the typed input
        // stays; a row of store "b" falls through and gets a form of its own. m_content is tested
        // too, because the QPointer turns null if the form is destroyed.
        if (m_shown == Shown::form && m_content && m_formStoreId == row->id) {
            // A form that does not implement StoreRowForm is neither told of the new row nor
            // rebuilt.
            if (auto* form = dynamic_cast<StoreRowForm*>(m_content.data()))
                form->storeChanged(*row);
            return;
        }
        m_formStoreId = row->id;
        replace(m_options.form(*row, *this), Shown::form);
        return;
    }
    m_formStoreId.reset();
    // Built again for each new row, since this view has no input that could be lost.
    replace(m_options.readOnly(*row, *this), Shown::readOnly);
}

void StoreSettingsFrame::replace(QWidget* next, Shown shown)
{
    if (m_content) {
        ui::retireWidget(m_content, ui::Retire::detached);
    }
    m_content = next;
    m_shown = shown;
    if (next) {
        // Qt hides a widget when its parent changes, hence the show() after it has joined the
        // layout.
        next->setParent(this);
        layout()->addWidget(next);
        next->show();
    }
}

// Returns a copy of the newest row. The fallback covers both a provider without a value and a
// loaded value that holds no store.
StoreRow currentStoreOr(state::ProviderContainer& container, const StoreRow& fallback)
{
    const state::AsyncValue<std::optional<StoreRow>> store = container.read(app_state::currentStoreProvider);
    if (store.hasValue() && store.value())
        return *store.value();
    return fallback;
}

void showSavedNotice(const QWidget* context, bool cloud, bool changed)
{
    const AppLocalizations l = ui::catalogueOf(context);
    ui::showNotice(context, cloud && changed ? l.settingsStoreSavedCloud() : l.commonSaved(), ui::NoticeKind::success);
}

} // namespace tarlex::store_settings
