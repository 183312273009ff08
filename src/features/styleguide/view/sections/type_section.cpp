/*
 * Shows the theme's text styles, each as a sample line under its name, followed by Kurdish
 * letters, monospaced codes and money figures. buildTypeSection makes the plain samples with one
 * local lambda and uses LtrText and MoneyText for the rest, stacking pairs with sgColumn. Each
 * sample goes through sgBlock for its caption.
 */
#include "features/styleguide/view/sections/sections.h"
#include "features/styleguide/view/sg_widgets.h"

#include "ui/catalogue.h"
#include "ui/controls/ltr_text.h"
#include "ui/controls/money_text.h"
#include "ui/theme_scope.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tarlex::styleguide {

using namespace tarlex::ui;

QWidget* buildTypeSection(QWidget& parent)
{
    const TarlexTheme& theme = themeOf(&parent);
    const TarlexTextTheme& t = theme.text();
    const AppLocalizations texts = catalogueOf(&parent);
    auto* section = new QWidget(&parent);
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    // Builds one wrapping label in the given style. Word wrap lets the 40 px style break onto
    // further lines instead of forcing the page wider.
    auto sample = [&](const QString& text, const TarlexTextStyle& style) {
        auto* label = new QLabel(text, section);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFont(style.font());
        return label;
    };
    // The pointers refer to the styles inside the theme, so the samples show the real fonts. The
    // size and weight in each caption are plain text and must be kept in step with the theme by
    // hand.
    const std::pair<const char*, const TarlexTextStyle*> styles[]
        = { { "displayLarge 40/700", &t.displayLarge }, { "headlineMedium 24/600", &t.headlineMedium },
              { "titleLarge 20/600", &t.titleLarge }, { "titleMedium 18/600", &t.titleMedium },
              { "bodyLarge 16/400", &t.bodyLarge }, { "bodySmall 14/400", &t.bodySmall },
              { "labelLarge 16/600", &t.labelLarge }, { "labelMedium 14/500", &t.labelMedium } };
    // Only the first and largest style shows the short app name; the seven after it show the
    // longer tagline.
    bool first = true;
    for (const auto& [caption, style] : styles) {
        column->addWidget(sgBlock(*section, QString::fromLatin1(caption),
            sample(first ? texts.commonAppNameShort() : texts.commonAppTagline(), *style)));
        first = false;
    }
    // These letters reveal a font that lacks Kurdish glyphs, since a missing one shows as a box or
    // in a fallback font.
    column->addWidget(sgBlock(*section, QStringLiteral("kurdish glyphs"),
        sample(QString::fromUtf8("ە ڕ ڵ ێ ۆ پ چ ژ گ ک ڤ — ") + texts.commonLanguageCkb() + QStringLiteral(" · ")
                + texts.commonLanguageKmr(),
            t.titleMedium)));
    column->addWidget(sgBlock(*section, QStringLiteral("mono · IBM Plex Mono"),
        sgColumn(*section,
            { new LtrText(QStringLiteral("TRX-7F3A-19C2-B04E-55D1"), { .style = t.titleMedium, .mono = true }, section),
                new LtrText(QStringLiteral("INV-2026-000142"), { .style = t.bodyLarge, .mono = true }, section) })));
    // Both amounts have the same number of digits, one made of narrow ones and the other of wide
    // eights. With tabular figures the two lines come out equally wide; with proportional ones
    // they would not.
    column->addWidget(sgBlock(*section, QStringLiteral("tabular figures"),
        sgColumn(*section,
            { new MoneyText({ .minor = 1111100, .currency = QStringLiteral("IQD"), .size = MoneySize::large }, section),
                new MoneyText(
                    { .minor = 8888800, .currency = QStringLiteral("IQD"), .size = MoneySize::large }, section) })));
    return section;
}

} // namespace tarlex::styleguide
