/*
 * Turns the state of an update into the band shown at the till, or into nothing. Work already
 * under way is reported first, whatever the cart holds and without a button; after that, an offer
 * appears for an empty cart and an important or required update.
 */
#include "features/shell/face/till_update_banner.h"

#include "services/update/update_texts.h"

#include <algorithm>
#include <cmath>

namespace tarlex {

namespace {

// The icons of the three kinds of band: work in progress, the download and its check, an offer.
constexpr char32_t kProgressIcon = 0xE145;
constexpr char32_t kDownloadIcon = 0xE0B2;
constexpr char32_t kOfferIcon = 0xE07B;

// Sets no action, so the bands for work under way have nothing to press.
ui::AppBanner::Options infoBand(QString message, char32_t icon)
{
    return { .tone = ui::StatusTone::info, .message = std::move(message), .icon = icon };
}

} // namespace

// Takes a fraction and gives a whole number from 0 to 100: 0.426 becomes 43, 1.2 is held at 100
// and -0.1 at 0. The finite test comes first because clamping leaves NaN as it is, and rounding
// that gives no usable number.
int updateProgressPercent(std::optional<double> progress)
{
    if (!progress || !std::isfinite(*progress))
        return 0;
    return static_cast<int>(std::lround(std::clamp(*progress * 100.0, 0.0, 100.0)));
}

std::optional<ui::AppBanner::Options> tillUpdateBanner(const AppLocalizations& texts,
    const std::optional<UpdateState>& state, bool cartEmpty, std::function<void()> install)
{
    if (!state)
        return std::nullopt;
    switch (state->phase) {
    case UpdatePhase::backingUp:
        return infoBand(texts.settingsUpdateBackingUp(), kProgressIcon);
    case UpdatePhase::installing:
        return infoBand(texts.settingsUpdateInstalling(), kProgressIcon);
    case UpdatePhase::handedOver:
        return infoBand(texts.settingsUpdateHandedOver(), kProgressIcon);
    case UpdatePhase::downloading:
        return infoBand(
            texts.settingsUpdateDownloading(QString::number(updateProgressPercent(state->progress))), kDownloadIcon);
    case UpdatePhase::verifying:
        return infoBand(texts.settingsUpdateVerifying(), kDownloadIcon);
    default:
        break;
    }
    const UpdateTier tier = state->tier();
    if (!cartEmpty || (tier != UpdateTier::important && tier != UpdateTier::required))
        return std::nullopt;
    // The cashier is the one selling: the till never shows that a sale blocks the update.
    const std::optional<UpdateIssue> issue
        = state->issue && *state->issue != UpdateIssue::busy ? state->issue : std::nullopt;
    const QString version = state->version.value_or(QString());
    ui::AppBanner::Options band;
    band.icon = kOfferIcon;
    // A problem takes precedence over the tier, so a required update with an issue shows the
    // issue's tone and text. With `busy` filtered out above, the ordinary offer appears instead.
    if (issue) {
        band.tone = updateIssueTone(*issue);
        band.message = updateIssueText(texts, *issue);
    } else if (tier == UpdateTier::required) {
        band.tone = ui::StatusTone::warn;
        band.message = texts.updateNoticeTillRequired(version);
    } else {
        band.tone = ui::StatusTone::info;
        band.message = texts.shellUpdateAvailable(version);
    }
    // The label follows the way the update is delivered, with "update now" as the fallback. The
    // handler is moved in here, on the one path whose band has a button.
    band.actionLabel = updateActionLabel(texts, state->delivery).value_or(texts.posUpdateNow());
    band.onAction = std::move(install);
    return band;
}

} // namespace tarlex
