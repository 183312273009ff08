/*
 * Builds the styleguide section for controls that present data: page header, money amounts,
 * left-to-right codes, avatars and the product list. The blocks are added to one column from top
 * to bottom, with fixed sample values and labels from the catalogue. Controls that need a button
 * or an inner widget receive one built just before them. The last two blocks use the shared sample
 * list, once with rows and once without.
 */
#include "features/styleguide/view/sections/sample_products.h"
#include "features/styleguide/view/sections/sections.h"
#include "features/styleguide/view/sg_widgets.h"

#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/avatar.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/money_text.h"
#include "ui/controls/page_bar.h"
#include "ui/controls/section_card.h"
#include "ui/controls/state_views.h"
#include "ui/kit_icons.h"
#include "ui/lists/column_list.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::styleguide {

using namespace tarlex::ui;

QWidget* buildDataSection(QWidget& parent)
{
    const TarlexTheme& theme = themeOf(&parent);
    const AppLocalizations t = catalogueOf(&parent);
    auto* section = new QWidget(&parent);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    // Built before the header because the header takes it as its trailing widget. Its handler does
    // nothing.
    auto* add
        = new AppButton({ .label = t.customersAdd(), .onPressed = [] {}, .icon = icons::plus.codePoint }, section);
    column->addWidget(sgBlock(*section, QStringLiteral("PageHeader"),
        new PageHeader(
            { .title = t.startGuideCustomersSwitch(), .subtitle = t.commonEmptyHint(), .trailing = add }, section)));

    // The second amount of the first sample is a fixed number of its own, not converted from the
    // first, so a change to one has to be matched by hand in the other. Together the three rows
    // show the title, large and body sizes.
    auto* amounts = sgColumn(*section,
        { new MoneyText({ .minor = 1550000,
                            .currency = QStringLiteral("IQD"),
                            .approxMinor = 101307,
                            .approxCurrency = QStringLiteral("USD"),
                            .size = MoneySize::title },
              section),
            new MoneyText({ .minor = 15500, .currency = QStringLiteral("IQD"), .size = MoneySize::large }, section),
            new MoneyText({ .minor = 1013, .currency = QStringLiteral("USD"), .size = MoneySize::body }, section) },
        8);
    auto* print = new AppButton(
        { .label = t.commonPrint(), .onPressed = [] {}, .variant = AppButtonVariant::tertiary }, section);
    column->addWidget(sgBlock(*section, QStringLiteral("MoneyText · sizes · ≈ secondary"),
        new SectionCard({ .title = t.uiSgTodaySales(), .icon = icons::chartColumn.codePoint, .trailing = print },
            amounts, section)));

    // An ordinary label placed beside the amounts in the tone block below. Its font is set from
    // the theme by hand, to match body text.
    auto* change = new QLabel(t.uiSgChange(), section);
    change->setTextFormat(Qt::PlainText);
    change->setFont(theme.text().bodyMedium.font());
    // The positive sample has to ask for its sign with showSign, while the negative one sets no
    // such flag because its value is already below zero.
    column->addWidget(sgBlock(*section, QStringLiteral("MoneyTone · positive / negative / muted"),
        sgWrap(*section,
            { new MoneyText(
                  { .minor = 45000, .currency = QStringLiteral("IQD"), .showSign = true, .tone = MoneyTone::positive },
                  section),
                new MoneyText(
                    { .minor = -45000, .currency = QStringLiteral("IQD"), .tone = MoneyTone::negative }, section),
                new MoneyText({ .minor = 250, .currency = QStringLiteral("IQD"), .tone = MoneyTone::muted }, section),
                change })));

    // These strings mix digits, Latin letters, hyphens and a leading plus. In a right-to-left line
    // the bidi algorithm could move the plus to the other end or reorder the groups, which is the
    // case LtrText is shown for. The last sample adds the theme's primary colour and the
    // monospaced face.
    column->addWidget(sgBlock(*section, QStringLiteral("LtrText · invoice · phone · HWID"),
        sgColumn(*section,
            { new LtrText(QStringLiteral("INV-2026-000142"), {}, section),
                new LtrText(QStringLiteral("+964 770 123 4567"), {}, section),
                new LtrText(QStringLiteral("TRX-7F3A-19C2-B04E-55D1"),
                    { .style = theme.text().bodyMedium.withColor(theme.palette().primary), .mono = true }, section) },
            4)));
    // Two names come from the catalogue and one is a fixed Latin string, so a Latin name is shown
    // in whatever language the page uses.
    column->addWidget(sgBlock(*section, QStringLiteral("KAvatar"),
        sgWrap(*section,
            { new KAvatar(t.uiSgUserName(), 40, false, std::nullopt, section),
                new KAvatar(QStringLiteral("Layla Hassan"), 48, false, std::nullopt, section),
                new KAvatar(t.uiSgStoreName(), 32, true, std::nullopt, section) })));

    // Returns a new card on each call, since a widget can have only one parent and both lists
    // below need an empty state of their own.
    auto emptyCard = [&] {
        return new SectionCard({},
            new EmptyState({ .icon = icons::package.codePoint,
                               .title = t.commonEmpty(),
                               .actionLabel = t.expensesCategoryAdd(),
                               .actionIcon = icons::plus.codePoint,
                               .onAction = [] {},
                               .compact = true },
                section),
            section);
    };
    // The empty card is handed over here too, although this list has rows; sampleProductList takes
    // it in either case.
    column->addWidget(sgBlock(*section, QStringLiteral("ColumnList · cards < 600 ≤ table"),
        sampleProductList(*section, sampleProducts(*section), emptyCard())));
    // An empty vector of products is what brings up the empty state.
    column->addWidget(
        sgBlock(*section, QStringLiteral("ColumnList · empty"), sampleProductList(*section, {}, emptyCard())));
    return section;
}

} // namespace tarlex::styleguide
