/*
 * Turns the string keys and enum values of tables, fixtures, states and weekdays into catalogue
 * texts and icon code points. The catalogue passed in decides the language, and an unknown key or
 * state still gets a fallback text or glyph. The keys of fixtureKinds() are the ones
 * fixtureLabel() and fixtureIcon() test for, so a new kind must be added in all three.
 */
#include "features/tables/state/table_labels.h"

namespace tarlex::tables_screens {

QString shapeLabel(const AppLocalizations& l, const QString& shapeKey)
{
    return shapeKey == QLatin1String("circle") ? l.tablesShapeCircle() : l.tablesShapeRect();
}

QString fixtureLabel(const AppLocalizations& l, const QString& kindKey)
{
    if (kindKey == QLatin1String("bar"))
        return l.tablesFixtureBar();
    if (kindKey == QLatin1String("wall"))
        return l.tablesFixtureWall();
    if (kindKey == QLatin1String("door"))
        return l.tablesFixtureDoor();
    if (kindKey == QLatin1String("plant"))
        return l.tablesFixturePlant();
    if (kindKey == QLatin1String("stairs"))
        return l.tablesFixtureStairs();
    return l.tablesFixture();
}

char32_t fixtureIcon(const QString& kindKey)
{
    if (kindKey == QLatin1String("bar"))
        return table_icons::bar;
    if (kindKey == QLatin1String("wall"))
        return table_icons::wall;
    if (kindKey == QLatin1String("door"))
        return table_icons::door;
    if (kindKey == QLatin1String("plant"))
        return table_icons::plant;
    if (kindKey == QLatin1String("stairs"))
        return table_icons::stairs;
    return table_icons::furniture;
}

char32_t shapeIcon(const QString& shapeKey)
{
    return shapeKey == QLatin1String("circle") ? table_icons::circle : table_icons::square;
}

QString tableStateLabel(const AppLocalizations& l, tables::TableState state)
{
    switch (state) {
    case tables::TableState::free:
        return l.tablesStateFree();
    case tables::TableState::occupied:
        return l.tablesStateOccupied();
    case tables::TableState::reserved:
        // Leaves the switch for the return below, which also serves a value outside the three
        // cases.
        break;
    }
    return l.tablesStateOrdered();
}

QString weekdayLabel(const AppLocalizations& l, int64_t index)
{
    // % keeps the sign of its left side, so -1 % 7 is -1; adding 7 and reducing again gives 6, the
    // default case, and an index of 7 gives 0.
    switch (((index % 7) + 7) % 7) {
    case 0:
        return l.tablesWeekday0();
    case 1:
        return l.tablesWeekday1();
    case 2:
        return l.tablesWeekday2();
    case 3:
        return l.tablesWeekday3();
    case 4:
        return l.tablesWeekday4();
    case 5:
        return l.tablesWeekday5();
    default:
        return l.tablesWeekday6();
    }
}

QString countLabel(const AppLocalizations& l, int64_t count)
{
    return count == 0 ? l.tablesCalCountNone() : l.tablesCalCount(count);
}

QString tablesTitleText(const AppLocalizations& l)
{
    return l.tablesSettingsSection();
}

QString tablesTillText(const AppLocalizations& l)
{
    // Keeps the part before the first underscore or hyphen: "ckb_IQ" and "ckb-IQ" both become
    // "ckb", so a region does not change the choice.
    const QString language = l.localeName().section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0);
    if (language == QLatin1String("ar"))
        return l.startGuideRegisterTitle();
    if (language == QLatin1String("ckb") || language == QLatin1String("kmr"))
        return l.commonAppNameShort();
    return l.shiftsTill();
}

QString tablesTaxText(const AppLocalizations& l)
{
    return l.settingsStoreSectionTax();
}

QString tablesDayText(const AppLocalizations& l)
{
    if (l.localeName().startsWith(QLatin1String("ar")))
        return l.commonToday();
    return l.tablesCalDay();
}

const std::vector<QString>& fixtureKinds()
{
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // returned reference.
    static const std::vector<QString> kinds { QStringLiteral("bar"), QStringLiteral("wall"), QStringLiteral("door"),
        QStringLiteral("plant"), QStringLiteral("stairs") };
    return kinds;
}

QString fixtureCaption(const AppLocalizations& l, const std::optional<QString>& label, const QString& kindKey)
{
    // A missing label and one of white space only both end up empty here, so both show the name of
    // the kind.
    const QString trimmed = label ? label->trimmed() : QString();
    return trimmed.isEmpty() ? fixtureLabel(l, kindKey) : trimmed;
}

} // namespace tarlex::tables_screens
