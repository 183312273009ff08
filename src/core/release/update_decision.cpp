/*
 * Compares dotted versions and turns a manifest body into an update decision. evaluateManifest
 * parses the body, has the signature checked against the given keys, and lets decideUpdate run
 * only when both the signature and the program name pass. The decision rests on compareVersions:
 * first against the minimum version, then against the latest.
 */
#include "core/release/update_decision.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace tarlex {

namespace {

double partValue(const QString& part)
{
    qsizetype start = 0;
    while (start < part.size() && part.at(start).isSpace())
        ++start;
    static const QRegularExpression leading(QStringLiteral("^[+-]?\\d+"));
    const QRegularExpressionMatch match = leading.match(part.mid(start));
    if (!match.hasMatch())
        return 0;
    bool ok = false;
    const double value = match.captured(0).toDouble(&ok);
    // A run of digits too large for a double fails the conversion and counts as 0, so the
    // comparison never meets an infinity.
    return ok && std::isfinite(value) ? value : 0;
}

} // namespace

int compareVersions(const QString& a, const QString& b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    const qsizetype n = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < n; ++i) {
        const double x = i < left.size() ? partValue(left.at(i)) : 0;
        const double y = i < right.size() ? partValue(right.at(i)) : 0;
        if (x < y)
            return -1;
        if (x > y)
            return 1;
    }
    return 0;
}

bool isBelowMinimum(const QString& current, const QString& minimum)
{
    return compareVersions(current, minimum) < 0;
}

UpdateAction updateAction(const QString& current, const QString& latest, const QString& minimum)
{
    // The minimum comes first: running 1.4 with latest 2.0 and minimum 1.5 is mandatory, not just
    // available.
    if (isBelowMinimum(current, minimum))
        return UpdateAction::mandatory;
    if (compareVersions(current, latest) < 0)
        return UpdateAction::available;
    return UpdateAction::upToDate;
}

UpdateDecision decideUpdate(const UpdateManifest& manifest, const QString& current, const QString& /*platform*/)
{
    if (!manifest.latestVersion)
        return UpdateDecision::noUpdate();
    // An absent minimum becomes the empty text, whose single part counts as 0, so a version such
    // as 1.4 is not below it.
    switch (updateAction(current, *manifest.latestVersion, manifest.minRequiredVersion.value_or(QString()))) {
    case UpdateAction::mandatory:
        return { UpdateDecision::Kind::mandatory, manifest.latestVersion };
    case UpdateAction::available:
        return { UpdateDecision::Kind::optional, manifest.latestVersion };
    case UpdateAction::upToDate:
        break;
    }
    return UpdateDecision::noUpdate();
}

UpdateCheck evaluateManifest(
    const QString& body, const QString& current, const QString& platform, const ManifestKeySet& keys)
{
    UpdateCheck check;
    check.manifest = UpdateManifest::tryParseBody(body);
    if (!check.manifest)
        return check;
    // Trust is recorded even when it bars an update, so a caller can tell an unreadable body (no
    // trust value) from a refused signature; the decision stays at none in both cases.
    check.trust = verifyManifestSignature(*check.manifest->raw, keys);
    if (*check.trust == ManifestTrust::verified && check.manifest->isForThisApp())
        check.decision = decideUpdate(*check.manifest, current, platform);
    return check;
}

} // namespace tarlex
