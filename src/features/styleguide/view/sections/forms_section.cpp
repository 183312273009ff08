/*
 * Builds the form section of the style guide: a column of captioned text fields, search fields, a
 * keyboard list and a closing row of buttons. buildFormsSection creates the samples and passes
 * them through sgBlock, which moves them under a caption. keyboardListSample assembles the one
 * composite sample, taking its row names from sampleProducts. Texts come from the catalogue found
 * through the parent and are read once, while the section is being built.
 */
#include "features/styleguide/view/sections/sections.h"
#include "features/styleguide/view/sg_widgets.h"

#include "features/styleguide/view/sections/sample_products.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/keyboard_list.h"
#include "ui/controls/text_field.h"
#include "ui/kit_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::styleguide {

using namespace tarlex::ui;

namespace {

// A search field over a few rows inside a keyboard list: Arrow Down moves a highlight over the
// rows while the field keeps its caret. Opening a row does nothing here.
QWidget* keyboardListSample(QWidget& parent)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // content has no parent at this point, so the catalogue is looked up through parent instead.
    auto* search = new SearchField({ .hint = catalogueOf(&parent).uiSgSearchHint() }, content);
    search->setObjectName(QStringLiteral("sg-keyboard-list-search"));
    column->addWidget(search);
    const std::vector<SampleProduct> products = sampleProducts(parent);
    // The cap keeps the index inside the vector when there are fewer than four products.
    // sampleProducts returns three, so min(4, 3) gives 3 rows, numbered 0 to 2.
    const int rows = std::min<int>(4, int(products.size()));
    for (int i = 0; i < rows; ++i) {
        auto* label = new QLabel(products[size_t(i)].name);
        // Plain text turns off QLabel's automatic rich text detection, so a name is shown
        // character for character.
        label->setTextFormat(Qt::PlainText);
        label->setContentsMargins(12, 10, 12, 10);
        auto* item = new KeyboardListItem(
            i, i, [] {}, label, content);
        item->setObjectName(QStringLiteral("sg-keyboard-row-%1").arg(i));
        column->addWidget(item);
    }
    auto* scope = new KeyboardListScope(content, &parent);
    return scope;
}

} // namespace

QWidget* buildFormsSection(QWidget& parent)
{
    const AppLocalizations t = catalogueOf(&parent);
    auto* section = new QWidget(&parent);
    // The column stops growing at 560 px, so fields keep a form-like width on a wide page where
    // the screen allows far more.
    section->setMaximumWidth(560);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    // The field is built under section, then sgBlock moves it into its own block, so section is
    // only its first parent.
    column->addWidget(sgBlock(*section, QStringLiteral("KTextField · label above · helper below"),
        new KTextField(
            { .label = t.commonName(), .initialValue = t.uiSgProductRice(), .helperText = t.uiSgNameHelper() },
            section)));
    column->addWidget(sgBlock(*section, QStringLiteral("error below"),
        new KTextField(
            { .label = t.commonPrice(), .hint = QStringLiteral("7,000"), .errorText = t.payrollErrAmountInvalid() },
            section)));
    column->addWidget(sgBlock(*section, QStringLiteral("ltr · optional"),
        new KTextField({ .label = t.accountPhone(),
                           .initialValue = QStringLiteral("0770 123 4567"),
                           .keyboardType = KeyboardType::phone,
                           .autofillHints = { QStringLiteral("telephoneNumber") },
                           .optional = true,
                           .ltr = true,
                           .prefixIcon = icons::phone.codePoint },
            section)));
    // The number is set left to right whatever the page direction, so its digits keep their order
    // on a right-to-left page too.
    column->addWidget(sgBlock(*section, QStringLiteral("disabled"),
        new KTextField({ .label = t.commonBarcode(),
                           .initialValue = QStringLiteral("6291041500213"),
                           .enabled = false,
                           .ltr = true },
            section)));
    column->addWidget(sgBlock(*section, QStringLiteral("SearchField · normal"), new SearchField({}, section)));
    column->addWidget(sgBlock(*section, QStringLiteral("SearchField · pos 56 px"),
        new SearchField({ .hint = t.uiSgSearchHint(), .size = SearchFieldSize::pos }, section)));
    // The sample reads its catalogue through section, which already hangs under parent here.
    column->addWidget(
        sgBlock(*section, QStringLiteral("KeyboardListScope · ↓ ↑ Enter · Esc"), keyboardListSample(*section)));
    auto* end = new QWidget(section);
    auto* row = new QHBoxLayout(end);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The stretch comes first and takes the spare width, which pushes both buttons to the reading
    // end: right in a left-to-right layout, left in a right-to-left one.
    row->addStretch(1);
    row->addWidget(
        new AppButton({ .label = t.commonCancel(), .onPressed = [] {}, .variant = AppButtonVariant::secondary }, end));
    // No variant is given, so this button takes the default one while Cancel asks for secondary.
    // That difference is what the block's caption is about.
    row->addWidget(new AppButton({ .label = t.commonSave(), .onPressed = [] {} }, end));
    column->addWidget(sgBlock(*section, QStringLiteral("form end · one primary action"), end));
    return section;
}

} // namespace tarlex::styleguide
