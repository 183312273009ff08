#include "l10n/app_locale.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/l10n.h"
#include "ui/fonts.h"
#include "ui/language_follow.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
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

// A kept button whose text font also draws icon glyphs (a pager's chevron beside its label)
// takes the new direction's text faces on a switch, as a plain label does, and keeps its icon
// face last.
TEST(LanguageFollow, AFontWithIconGlyphsFollowsTheFacesOfTheNewLanguage)
{
    using namespace tarlex;
    ui::registerTarlexFonts();
    const QStringList latin = ui::qtFamilyNames({ ui::kFamilySans, ui::kFamilyArabic });
    const QStringList arabic = ui::qtFamilyNames({ ui::kFamilyArabic, ui::kFamilySans });
    QWidget sheet;
    auto* scope = new LocalizationScope(lookupAppLocalizations(AppLocale(QStringLiteral("de"))), &sheet);
    ui::followLanguageSwitch(sheet);
    QFont text;
    text.setFamilies(latin);
    text.setPixelSize(16);
    auto* label = new QLabel(QStringLiteral("Weiter"), &sheet);
    label->setFont(text);
    auto* button = new QPushButton(QStringLiteral("Weiter"), &sheet);
    button->setFont(ui::withIconGlyphs(text));
    scope->setCatalogue(lookupAppLocalizations(AppLocale(QStringLiteral("ckb"))));
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(&sheet, &change);
    EXPECT_EQ(label->font().families(), arabic);
    EXPECT_EQ(button->font().families(), arabic + QStringList { ui::qtFamilyName(ui::kFamilyIcons) });
    EXPECT_EQ(button->font().pixelSize(), 16);
}

} // namespace
} // namespace language_follow_test
