/*
 * Checks how colour codes are read and how CategoryColorPicker presents and reports its choices in
 * English and Arabic. Two pickers share one root and one list of picked codes: the first starts
 * with a colour of the palette, the second with a foreign one. Their swatches are compared by
 * position, selection and accessible name. The localization scope and the theme are attached to
 * the root before the pickers are built, and the events are processed before heights are read and
 * clicks are sent.
 */
#include "ui/controls/category_colors.h"

#include "l10n/app_locale.h"
#include "l10n/l10n.h"
#include "ui/theme_scope.h"

#include "support/screen_grab.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace category_colors_test {

namespace {

using namespace tarlex;
using namespace tarlex::ui;

TEST(CategoryColors, ACodeThatDoesNotReadIsSlateGrey)
{
    EXPECT_EQ(parseHexColor(QStringLiteral("#10b981")), QColor(0x10, 0xB9, 0x81));
    EXPECT_EQ(parseHexColor(QStringLiteral("#10b981")).alpha(), 255);
    // No value, a null string, five digits instead of six and a colour name share one fallback.
    // "blue" is the telling case: QColor itself knows that name, but this parser does not take it.
    for (const std::optional<QString>& code : { std::optional<QString>(), std::optional<QString>(QString()),
             std::optional<QString>(QStringLiteral("#12345")), std::optional<QString>(QStringLiteral("blue")) })
        EXPECT_EQ(parseHexColor(code), QColor::fromRgba(0xFF64748B))
            << code.value_or(QStringLiteral("(none)")).toStdString();
    EXPECT_EQ(CategoryDot(QStringLiteral("#EF4444")).color(), QColor(0xEF, 0x44, 0x44));
}

// The picker marks the chosen colour, names each choice by its place and reports the tapped
// code; a colour from elsewhere comes first and the places count from it.
TEST(CategoryColors, ThePickerMarksNamesAndReportsItsChoices)
{
    for (const char* tag : { "en", "ar" }) {
        SCOPED_TRACE(tag);
        const AppLocale locale = AppLocale::fromTag(QString::fromLatin1(tag));
        const AppLocalizations l = lookupAppLocalizations(locale);
        QWidget root;
        // The root owns the scope, so no pointer is kept here.
        new LocalizationScope(l, &root);
        applyTheme(root, TarlexTheme::forLocale(TarlexSurface::light, locale));
        root.setLayoutDirection(QLatin1String(tag) == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
        auto* column = new QVBoxLayout(&root);
        QStringList picked;
        // Captures the strings by value, so the copies held by the pickers do not depend on this
        // variable. The number is the place of a swatch counted from 1.
        const auto label = [l](int n) { return l.catalogColorOption(QString::number(n)); };
        auto* palette = new CategoryColorPicker(
            QStringLiteral("#10b981"), [&](const QString& code) { picked.push_back(code); }, label, &root);
        auto* foreign = new CategoryColorPicker(
            QStringLiteral("#123456"), [&](const QString& code) { picked.push_back(code); }, label, &root);
        column->addWidget(palette);
        column->addWidget(foreign);
        root.resize(260, 320);
        root.show();
        QCoreApplication::processEvents();

        const QList<CategorySwatch*> own = palette->swatches();
        ASSERT_EQ(own.size(), 12);
        EXPECT_FALSE(own.at(0)->selected());
        // The code given is in small letters, so it must be matched without regard to case.
        EXPECT_TRUE(own.at(1)->selected()) << "small letters name the palette's green";
        EXPECT_EQ(own.at(1)->accessibleName(), l.catalogColorOption(QStringLiteral("2")));
        const QList<CategorySwatch*> other = foreign->swatches();
        // The foreign colour is put in front of the 12 of the palette. All places move by one, so
        // the first palette colour is named 2 here and 1 in the other picker.
        ASSERT_EQ(other.size(), 13);
        EXPECT_TRUE(other.at(0)->selected());
        EXPECT_EQ(other.at(0)->code(), QStringLiteral("#123456"));
        EXPECT_EQ(other.at(1)->accessibleName(), l.catalogColorOption(QStringLiteral("2")));
        EXPECT_GT(palette->height(), 44) << "the choices wrap onto further lines";

        QTest::mouseClick(own.at(3), Qt::LeftButton);
        QTest::mouseClick(other.at(0), Qt::LeftButton);
        // The first entry is the palette's own spelling of the tapped colour, and the second is
        // the foreign code just as it was passed in.
        EXPECT_EQ(picked, (QStringList { QStringLiteral("#EF4444"), QStringLiteral("#123456") }));
        // The callback only records the code and gives nothing back to the picker, so the tap
        // leaves the marks as they were.
        EXPECT_FALSE(own.at(3)->selected()) << "the owner decides what is selected";
        EXPECT_TRUE(other.at(0)->selected());
        tarlex::testing::saveScreenGrab(root, QStringLiteral("category_color_picker_") + QString::fromLatin1(tag));
    }
}

} // namespace

} // namespace category_colors_test
