/*
 * Checks that a context reads the catalogue of the nearest scope on its way up the QObject
 * parents, that a replaced catalogue reaches later lookups, and that a context without a scope is
 * an error.
 */
#include "l10n/app_locale.h"
#include "l10n/l10n.h"

#include <gtest/gtest.h>

#include <QObject>

#include <memory>
#include <stdexcept>

namespace tarlex {
namespace localization_scope_test {
namespace {

TEST(LocalizationScopeTest, NearestScopeAboveTheContext)
{
    QObject root;
    auto* scope = new LocalizationScope(lookupAppLocalizations(AppLocale(QStringLiteral("ar"))), &root);
    auto* screen = new QObject(&root);
    auto* field = new QObject(screen);
    EXPECT_EQ(l10n(field).localeName(), u"ar");
    EXPECT_EQ(AppLocalizations::of(&root).localeName(), u"ar");

    // A window with a scope of its own (the customer display) reads that one.
    auto* display = new QObject(screen);
    // The pointer need not be kept: display owns the scope, and root, on the stack, deletes the
    // whole tree.
    new LocalizationScope(lookupAppLocalizations(AppLocale(QStringLiteral("en"))), display);
    EXPECT_EQ(l10n(new QObject(display)).localeName(), u"en");

    int changes = 0;
    QObject::connect(scope, &LocalizationScope::changed, scope, [&changes] { ++changes; });
    scope->setCatalogue(lookupAppLocalizations(AppLocale(QStringLiteral("kmr"))));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(l10n(field).localeName(), u"kmr");

    QObject orphan;
    // No default catalogue steps in: a missing scope and a null context both throw.
    EXPECT_THROW(l10n(&orphan), std::logic_error);
    EXPECT_THROW(AppLocalizations::of(nullptr), std::logic_error);
}

} // namespace
} // namespace localization_scope_test
} // namespace tarlex
