#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/l10n.h"
#include "ui/language_follow.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace language_follow_test {
namespace {

// What a member typed and the program shows back (a void's reason under the owner's PIN pad)
// is theirs: a switch from German leaves "Kunde" as typed, while the same word as the
// program's own message is said in the new language.
TEST(LanguageFollow, WhatTheUserTypedStaysWhereItReadsAsAMessage)
{
    const tarlex::AppLocalizations de = tarlex::lookupAppLocalizations(tarlex::AppLocale(QStringLiteral("de")));
    const tarlex::AppLocalizations ckb = tarlex::lookupAppLocalizations(tarlex::AppLocale(QStringLiteral("ckb")));
    ASSERT_EQ(de.commonCustomer(), QStringLiteral("Kunde"));
    QWidget sheet;
    auto* message = new QLabel(de.commonCustomer(), &sheet);
    auto* typed = new QLabel(QStringLiteral("Kunde"), &sheet);
    tarlex::ui::keepOwnText(*typed);
    typed->setAccessibleName(QStringLiteral("Kunde"));
    tarlex::ui::retextWidgets(sheet, QStringLiteral("de"), QStringLiteral("ckb"));
    EXPECT_EQ(message->text(), ckb.commonCustomer());
    EXPECT_EQ(typed->text(), QStringLiteral("Kunde"));
    EXPECT_EQ(typed->accessibleName(), QStringLiteral("Kunde"));
}

} // namespace
} // namespace language_follow_test
