/*
 * Shows the store logo with its buttons and carries out changes to it, one at a time. The card
 * inside the widget is thrown away and built anew whenever the logo path or image changes and
 * whenever the busy flag flips, so the widgets hold no state worth keeping. A choice runs from the
 * picture dialog through pick and apply to the store logo actions, and the outcome comes back to
 * finished, which frees the buttons and shows a notice. Removal enters the same path at apply.
 */
#include "features/settings/view/store/store_logo_card.h"

#include "app_state/session/app_session.h"
#include "core/state/provider_container.h"
#include "features/settings/flow/store/store_logo_actions.h"
#include "features/settings/view/store/store_form_parts.h"
#include "l10n/locale_rules.h"
#include "services/images/product_image_picker.h"
#include "services/images/store_logo_provider.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/notices.h"
#include "ui/controls/section_card.h"
#include "ui/fonts.h"
#include "ui/provider_subscriber.h"
#include "ui/tarlex_theme.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QVBoxLayout>

namespace tarlex::store_settings {

namespace {

constexpr char32_t kPictureIcon = 0xE0F6; // image
constexpr char32_t kStoreIcon = 0xE3E4; // store

QString outcomeText(const AppLocalizations& l, StoreLogoOutcome outcome)
{
    switch (outcome) {
    case StoreLogoOutcome::saved:
        return l.settingsStoreLogoSaved();
    case StoreLogoOutcome::removed:
        return l.settingsStoreLogoRemoved();
    case StoreLogoOutcome::needsInternet:
        return l.settingsStoreLogoNeedsInternet();
    case StoreLogoOutcome::needsUpdate:
        return l.settingsStoreLogoNeedsUpdate();
    case StoreLogoOutcome::forbidden:
        return l.settingsStoreLogoForbidden();
    case StoreLogoOutcome::tooBig:
        return l.settingsStoreLogoTooBig();
    case StoreLogoOutcome::wrongType:
        return l.settingsStoreLogoWrongType();
    case StoreLogoOutcome::failed:
        // Leaves the switch for the general failure text below, which also answers a value that
        // matches no case.
        break;
    }
    return l.settingsStoreLogoFailed();
}

// Wrong type and too big use the same texts as the outcomes above, so a refusal reads the same
// whether it comes from the picker or from storing the logo.
QString pickErrorText(const AppLocalizations& l, ProductImagePickError error)
{
    switch (error) {
    case ProductImagePickError::wrongType:
        return l.settingsStoreLogoWrongType();
    case ProductImagePickError::tooBig:
        return l.settingsStoreLogoTooBig();
    case ProductImagePickError::cameraDenied:
        return l.catalogCameraDenied();
    case ProductImagePickError::cameraUnavailable:
        return l.catalogCameraUnavailable();
    case ProductImagePickError::failed:
        break;
    }
    return l.commonErrorGeneric();
}

} // namespace

StoreLogoCard::StoreLogoCard(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { rebuild(); }, this);
    m_subscriber->watch(storeLogoPathProvider);
    m_subscriber->watch(storeLogoImageProvider);
    // The first card is built here directly, so that the widget has content before either provider
    // changes.
    rebuild();
}

void StoreLogoCard::rebuild()
{
    // apply can get here from a click on a button inside the old card, so the card is handed to
    // retireWidget instead of being deleted on the spot, which would destroy the button during its
    // own click.
    if (m_card) {
        ui::retireWidget(m_card, ui::Retire::detached);
        m_card = nullptr;
    }
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    // The path and the image are read separately and may disagree. The path decides the button
    // wording and whether removal is offered, the image only the preview; a recorded logo without
    // an image therefore shows the placeholder next to Replace and Remove.
    const std::optional<QString> path = m_container.read(storeLogoPathProvider);
    const std::optional<QImage> image = m_container.read(storeLogoImageProvider);

    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* row = new QHBoxLayout();
    row->setSpacing(16);
    auto* preview = new QLabel(body);
    preview->setObjectName(QStringLiteral("store-logo-preview"));
    preview->setFixedSize(kPreviewSize, kPreviewSize);
    preview->setAlignment(Qt::AlignCenter);
    preview->setStyleSheet(QStringLiteral("QLabel { background: white; border: 1px solid %1; border-radius: 8px; }")
                               .arg(theme.palette().border.name()));
    if (image && !image->isNull()) {
        // Decoded three times the box, so that it stays sharp on dense screens.
        QPixmap pixmap = QPixmap::fromImage(
            image->scaled(kPreviewSize * 3, kPreviewSize * 3, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // Has the pixmap count three pixels for each logical one. An image of 400 by 200 is scaled
        // to 216 by 108 and then covers 72 by 36; without the ratio it would be three times too
        // large for the box.
        pixmap.setDevicePixelRatio(3);
        preview->setPixmap(pixmap);
        preview->setProperty("showsLogo", true);
    } else {
        preview->setFont(ui::iconFont(28));
        preview->setText(ui::iconText(kPictureIcon));
        preview->setProperty("showsLogo", false);
    }
    row->addWidget(preview);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    // The busy flag is read while the button is built, so a change of the flag shows only after
    // another rebuild. While busy, both buttons get an empty function instead of a handler.
    auto* choose = new ui::AppButton({ .label = path ? l.settingsStoreLogoReplace() : l.settingsStoreLogoChoose(),
                                         .onPressed = m_busy ? std::function<void()>() : [this] { pick(); },
                                         .variant = ui::AppButtonVariant::secondary,
                                         .busy = m_busy },
        body);
    choose->setObjectName(QStringLiteral("store-logo-choose"));
    buttons->addWidget(choose);
    if (path) {
        // An edit without an image is the request to remove the logo.
        auto* remove
            = new ui::AppButton({ .label = l.settingsStoreLogoRemove(),
                                    .onPressed = m_busy ? std::function<void()>() : [this] { apply(StoreLogoEdit {}); },
                                    .variant = ui::AppButtonVariant::tertiary },
                body);
        remove->setObjectName(QStringLiteral("store-logo-remove"));
        buttons->addWidget(remove);
    }
    buttons->addStretch(1);
    row->addLayout(buttons, 1);
    column->addLayout(row);
    // The note begins with the format names in Latin letters; a mark of the language's
    // direction keeps the sentence reading that way instead of taking the first word's.
    const QChar mark(isRtlLocale(AppLocale::fromTag(l.localeName())) ? 0x200F : 0x200E);
    QLabel* formats = mutedHint(mark + l.settingsStoreLogoFormats(), body);
    formats->setObjectName(QStringLiteral("store-logo-formats"));
    column->addWidget(formats);
    auto* card = new ui::SectionCard(
        { .title = l.settingsStoreLogoTitle(), .subtitle = l.settingsStoreLogoHint(), .icon = kStoreIcon }, body, this);
    card->setObjectName(QStringLiteral("store-logo-card"));
    m_card = card;
    m_layout->addWidget(card);
}

void StoreLogoCard::pick()
{
    if (m_busy)
        return;
    // The answer arrives through a callback, by which time the card may be gone; the guarded
    // pointer turns to null then and the answer is dropped.
    QPointer<StoreLogoCard> self(this);
    m_container.read(productImagePickerProvider)
        ->pick(this, ProductImageSource::gallery, [self](const ProductImagePick& picked) {
            if (!self)
                return;
            if (picked.error) {
                const ProductImagePickError error = picked.error->error();
                // Only the general failure counts as an error; a refused file or an unusable
                // camera is shown as a warning.
                ui::showNotice(self, pickErrorText(ui::catalogueOf(self), error),
                    error == ProductImagePickError::failed ? ui::NoticeKind::error : ui::NoticeKind::warning);
                return;
            }
            if (picked.failure) {
                ui::showNotice(self, ui::catalogueOf(self).commonErrorGeneric(), ui::NoticeKind::error);
                return;
            }
            // A pick with no error, no failure and no image ends here without a notice and changes
            // nothing.
            if (picked.image)
                self->apply(StoreLogoEdit { picked.image });
        });
}

void StoreLogoCard::apply(const StoreLogoEdit& edit)
{
    // The flag is not set while the picture dialog is open, so another change may have started
    // since pick checked it. The later edit is then dropped silently.
    if (m_busy)
        return;
    // The flag goes up before the rebuild, so that the new buttons are built inactive, and before
    // the request, so that an answer given at once would still find it set and clear it last.
    m_busy = true;
    rebuild();
    const std::optional<app_state::SessionUser> user = m_container.read(app_state::currentUserProvider);
    // With nobody signed in the actor stays empty and the request is still made.
    const std::optional<QString> actor = user ? std::optional<QString>(user->userId) : std::nullopt;
    QPointer<StoreLogoCard> self(this);
    m_container.read(storeLogoActionsProvider)->apply(actor, edit, [self](StoreLogoOutcome outcome) {
        if (self)
            self->finished(outcome);
    });
}

void StoreLogoCard::finished(StoreLogoOutcome outcome)
{
    // Cleared before the rebuild, otherwise the new buttons would be built without handlers and
    // stay that way until the next rebuild.
    m_busy = false;
    rebuild();
    // Saved and removed are successes and the general failure is an error; the rest, such as
    // tooBig or needsInternet, are warnings.
    const ui::NoticeKind kind = outcome == StoreLogoOutcome::saved || outcome == StoreLogoOutcome::removed
        ? ui::NoticeKind::success
        : outcome == StoreLogoOutcome::failed ? ui::NoticeKind::error
                                              : ui::NoticeKind::warning;
    ui::showNotice(this, outcomeText(ui::catalogueOf(this), outcome), kind);
}

} // namespace tarlex::store_settings
