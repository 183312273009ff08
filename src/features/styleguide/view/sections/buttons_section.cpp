/*
 * Builds the styleguide section that shows AppButton in its variants, with icons, in its loading
 * and disabled states and in the large size. Each block is a caption over a group of live buttons
 * made by one local helper, and the blocks are stacked in a single column.
 */
#include "features/styleguide/view/sections/sections.h"
#include "features/styleguide/view/sg_widgets.h"

#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/kit_icons.h"

#include <QVBoxLayout>

namespace tarlex::styleguide {

using namespace tarlex::ui;

QWidget* buildButtonsSection(QWidget& parent)
{
    // The labels are read once here, so the section has to be built again to show another
    // language.
    const AppLocalizations t = catalogueOf(&parent);
    auto* section = new QWidget(&parent);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    // A handler that does nothing: it gives a sample button something to call without any effect
    // on the app.
    const auto inert = [] {};
    // Makes each button a child of section, which then owns it through Qt's parent chain. The
    // lambda captures locals by reference and must not be kept beyond this function.
    auto button = [&](AppButtonOptions options) { return new AppButton(std::move(options), section); };
    column->addWidget(sgBlock(*section, QStringLiteral("AppButton · primary / secondary / tertiary / danger"),
        sgWrap(*section,
            { button({ .label = t.commonSave(), .onPressed = inert }),
                button({ .label = t.commonCancel(), .onPressed = inert, .variant = AppButtonVariant::secondary }),
                button({ .label = t.commonEdit(), .onPressed = inert, .variant = AppButtonVariant::tertiary }),
                button({ .label = t.commonDelete(), .onPressed = inert, .variant = AppButtonVariant::danger }) })));
    column->addWidget(sgBlock(*section, QStringLiteral("icon"),
        sgWrap(*section,
            { button({ .label = t.expensesCategoryAdd(), .onPressed = inert, .icon = icons::plus.codePoint }),
                button({ .label = t.commonPrint(),
                    .onPressed = inert,
                    .variant = AppButtonVariant::secondary,
                    .icon = icons::printer.codePoint }),
                button({ .label = t.commonDelete(),
                    .onPressed = inert,
                    .variant = AppButtonVariant::danger,
                    .icon = icons::trash.codePoint }) })));
    // The first button is busy yet still has a handler, which sets the loading look apart from the
    // disabled one. The other two leave onPressed out, and that alone is what makes them the
    // disabled samples, so giving them a handler would spoil the block.
    column->addWidget(sgBlock(*section, QStringLiteral("loading · disabled"),
        sgWrap(*section,
            { button({ .label = t.commonSave(), .onPressed = inert, .busy = true }),
                button({ .label = t.commonSave() }),
                button({ .label = t.commonCancel(), .variant = AppButtonVariant::secondary }) })));
    // Stacked with sgColumn instead of sgWrap, because expanding buttons need a row of their own
    // to show their full width.
    column->addWidget(sgBlock(*section, QStringLiteral("AppButtonSize.pos · 56 px · expand"),
        sgColumn(*section,
            { button({ .label = t.uiSgCompleteSale(),
                  .onPressed = inert,
                  .size = AppButtonSize::pos,
                  .icon = icons::check.codePoint,
                  .expand = true }),
                button({ .label = t.commonPaymentDebt(),
                    .onPressed = inert,
                    .variant = AppButtonVariant::secondary,
                    .size = AppButtonSize::pos,
                    .expand = true }) },
            8)));
    return section;
}

} // namespace tarlex::styleguide
