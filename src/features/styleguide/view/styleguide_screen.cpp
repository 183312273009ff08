/*
 * Runs the style guide screen: a title bar over a scrolling page with appearance and language
 * controls, a row of section pills and the chosen section. The state is just the section, the
 * surface and the language. Each setter stores its value and calls rebuild, which applies the
 * theme, retires the old page and builds a new one from that state. The pills call the setters
 * through the event loop, because the rebuild discards the page the pill itself sits on.
 */
#include "features/styleguide/view/styleguide_screen.h"

#include "features/styleguide/view/sections/sections.h"
#include "features/styleguide/view/sg_widgets.h"
#include "features/styleguide/view/styleguide_shell_demo.h"
#include "l10n/l10n.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/choice_pill.h"
#include "ui/controls/section_card.h"
#include "ui/fonts.h"
#include "ui/kit_icons.h"
#include "ui/responsive.h"
#include "ui/theme_scope.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarlex::styleguide {

using namespace tarlex::ui;

namespace {

// The order in which the section pills appear. A new section needs an entry here, a label in
// styleguideSectionLabel and a builder in rebuild.
constexpr StyleguideSection kSections[]
    = { StyleguideSection::colors, StyleguideSection::type, StyleguideSection::spacing, StyleguideSection::buttons,
          StyleguideSection::forms, StyleguideSection::feedback, StyleguideSection::data, StyleguideSection::pos };

struct Language {
    const char* code;
    const char* name;
};
// Names are written in the language they stand for, so a reader can find their own whatever the
// current one is. The code is compared with the current locale's language code to mark the
// selected pill, and it also ends up in the pill's object name.
constexpr Language kLanguages[] = { { "ar", "العربية" }, { "ckb", "کوردی (سۆرانی)" }, { "kmr", "کوردی (بادینی)" },
    { "en", "English" }, { "de", "Deutsch" } };

// Unlike sgBlock's caption this one takes the page's text direction, as it holds translated text.
// The muted colour is set through the label's own copy of the palette, so other widgets are not
// affected.
QLabel* caption(QWidget& parent, const QString& text)
{
    const TarlexTheme& theme = themeOf(&parent);
    auto* label = new QLabel(text, &parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(theme.text().labelMedium.font());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, theme.palette().mutedForeground);
    label->setPalette(palette);
    return label;
}

// Puts a caption over a control and moves the control into the new holder, whatever its earlier
// parent.
QWidget* group(QWidget& parent, const QString& title, QWidget* control)
{
    auto* holder = new QWidget(&parent);
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(caption(*holder, title));
    control->setParent(holder);
    column->addWidget(control);
    return holder;
}

} // namespace

// There is no default case, so a compiler that warns about unhandled enumerators can point out a
// new section. A value outside the enumeration gives an empty string.
QString styleguideSectionLabel(const AppLocalizations& t, StyleguideSection section)
{
    switch (section) {
    case StyleguideSection::colors:
        return t.uiSgColors();
    case StyleguideSection::type:
        return t.uiSgType();
    case StyleguideSection::spacing:
        return t.uiSgSpacing();
    case StyleguideSection::buttons:
        return t.uiSgButtons();
    case StyleguideSection::forms:
        return t.uiSgForms();
    case StyleguideSection::feedback:
        return t.uiSgFeedback();
    case StyleguideSection::data:
        return t.uiSgData();
    case StyleguideSection::pos:
        return t.uiSgTill();
    }
    return {};
}

StyleguideScreen::StyleguideScreen(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("styleguide"));
    // The screen reads its starting surface and language from the application around it.
    m_appearance = themeOf(parent).palette().surface;
    // Read from parent and not from this screen, since the screen's own theme and catalogue are
    // set up only afterwards.
    m_language = AppLocale::fromTag(catalogueOf(parent).localeName());
    // The scope must exist before rebuild runs, because rebuild reads its texts through
    // catalogueOf(this).
    m_scope = new LocalizationScope(lookupAppLocalizations(*m_language), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Comes last: rebuild needs the state, the scope and the outer layout that the lines above
    // create.
    rebuild();
}

TarlexSurface StyleguideScreen::surface() const
{
    return m_appearance.value_or(TarlexSurface::light);
}

AppLocale StyleguideScreen::language() const
{
    return m_language.value_or(AppLocale::fromTag(u"ar"));
}

void StyleguideScreen::showSection(StyleguideSection section)
{
    m_section = section;
    rebuild();
}

void StyleguideScreen::setAppearance(TarlexSurface surface)
{
    m_appearance = surface;
    rebuild();
}

void StyleguideScreen::setLanguage(const AppLocale& locale)
{
    m_language = locale;
    // The catalogue is swapped before the rebuild; in the other order the new page would be filled
    // with the old language's texts.
    m_scope->setCatalogue(lookupAppLocalizations(locale));
    rebuild();
}

QWidget* StyleguideScreen::buildControls(QWidget& parent)
{
    const AppLocalizations t = catalogueOf(&parent);
    auto* holder = new QWidget(&parent);
    // Groups stand 24 px apart on a run and runs 16 px apart. When both groups do not fit side by
    // side, the languages move below the appearance.
    auto* flow = new FlowLayout(holder, 24, 16);

    auto* segments = new QWidget(holder);
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(4);
    const std::tuple<TarlexSurface, char32_t, QString> surfaces[] = {
        { TarlexSurface::light, icons::sun.codePoint, t.uiSgLight() },
        { TarlexSurface::dark, icons::moon.codePoint, t.uiSgDark() },
        { TarlexSurface::pos, icons::monitor.codePoint, t.uiSgTill() },
    };
    for (const auto& [surfaceValue, icon, label] : surfaces) {
        // The handler runs long after this local array is gone, so it captures its own copy of the
        // value.
        const TarlexSurface value = surfaceValue;
        auto* pill
            = new KChoicePill({ .selected = value == surface(),
                                  .onTap =
                                      [this, value] {
                                          // Setting the appearance rebuilds the page and retires
                                          // this pill. The queued call lets the pill's handler
                                          // return first, so it does not lose its widget while
                                          // still running. With the screen as context, Qt drops
                                          // the call if the screen is destroyed before it is
                                          // delivered.
                                          QMetaObject::invokeMethod(
                                              this, [this, value] { setAppearance(value); }, Qt::QueuedConnection);
                                      },
                                  .label = label,
                                  .leadingIcon = icon,
                                  .exclusive = true },
                segments);
        pill->setObjectName(QStringLiteral("sg-surface-%1").arg(int(value)));
        segmentRow->addWidget(pill);
    }
    flow->addWidget(group(*holder, t.uiSgAppearance(), segments));

    std::vector<QWidget*> languages;
    for (const Language& language : kLanguages) {
        const QString code = QString::fromLatin1(language.code);
        // The loop variable hides the method of the same name, which is why the current language
        // is read through this->language().
        auto* pill = new KChoicePill(
            { .selected = code == this->language().languageCode(),
                .onTap =
                    [this, code] {
                        // Queued for the same reason as the appearance change: the rebuild retires
                        // the pill that was tapped.
                        QMetaObject::invokeMethod(
                            this, [this, code] { setLanguage(AppLocale(code)); }, Qt::QueuedConnection);
                    },
                .label = QString::fromUtf8(language.name),
                .exclusive = true },
            holder);
        pill->setObjectName(QStringLiteral("sg-language-") + code);
        languages.push_back(pill);
    }
    // The pills wrap among themselves with a gap of 8, separately from the outer flow that places
    // the two groups.
    flow->addWidget(group(*holder, t.commonLanguage(), sgWrap(*holder, languages, 8)));
    return holder;
}

void StyleguideScreen::rebuild()
{
    // The theme goes on before the widgets are made, since labels and captions copy their fonts
    // and colours from it while being built.
    applyTheme(*this, TarlexTheme::forLocale(surface(), language()));
    // The first call comes from the constructor, when there is no page to retire.
    if (m_page) {
        m_page->setObjectName(QString());
        ui::retireWidget(m_page);
    }
    // Looked up after applyTheme, so both the theme and the texts are those of the new state.
    const TarlexTheme& theme = themeOf(this);
    const AppLocalizations t = catalogueOf(this);
    m_page = new QWidget(this);
    layout()->addWidget(m_page);
    auto* column = new QVBoxLayout(m_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(m_page);
    bar->setMinimumHeight(56);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(16, 0, 8, 0);
    auto* title = new QLabel(t.uiStyleguideTitle(), bar);
    title->setObjectName(QStringLiteral("sg-title"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(theme.text().titleLarge.font());
    barRow->addWidget(title);
    barRow->addStretch(1);
    auto* menu = new QToolButton(bar);
    menu->setObjectName(QStringLiteral("sg-menu"));
    menu->setText(iconText(icons::menu.codePoint));
    menu->setFont(iconFont(20));
    menu->setToolTip(t.uiNavMenu());
    menu->setAutoRaise(true);
    menu->setMinimumSize(48, 48);
    // The demo uses the application's own theme and language, not the screen's overrides.
    connect(menu, &QToolButton::clicked, this, [this] {
        // The demo is opened on the window around the screen's parent, or on the screen's own
        // window when it has no parent.
        if (QWidget* host = parentWidget() ? parentWidget()->window() : window()) {
            new StyleguideShellDemo(*host);
        }
    });
    barRow->addWidget(menu);
    column->addWidget(bar);

    auto* scroll = new QScrollArea(m_page);
    scroll->setObjectName(QStringLiteral("sg-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The body follows the viewport's width. With the horizontal bar switched off, content has to
    // wrap or shrink to fit, and only the height scrolls.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    // The side margin follows the screen's width at the time of the rebuild: 16 for compact, 24
    // for medium and 32 for expanded.
    const int side = [&] {
        switch (formFactorOf(width())) {
        case FormFactor::compact:
            return 16;
        case FormFactor::medium:
            return 24;
        case FormFactor::expanded:
            break;
        }
        return 32;
    }();
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(side, 16, side, 16);
    bodyColumn->setSpacing(0);
    auto* content = new QWidget(body);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    contentColumn->addWidget(new SectionCard({}, buildControls(*content), content));
    contentColumn->addSpacing(16);
    std::vector<QWidget*> pills;
    for (const StyleguideSection section : kSections) {
        auto* pill
            = new KChoicePill({ .selected = section == m_section,
                                  .onTap =
                                      [this, section] {
                                          // Queued so that the tapped pill has finished its
                                          // handler before showSection replaces the page.
                                          QMetaObject::invokeMethod(
                                              this, [this, section] { showSection(section); }, Qt::QueuedConnection);
                                      },
                                  .label = styleguideSectionLabel(t, section),
                                  .exclusive = true },
                content);
        pill->setObjectName(QStringLiteral("sg-section-%1").arg(int(section)));
        pills.push_back(pill);
    }
    contentColumn->addWidget(sgWrap(*content, pills, 8));
    contentColumn->addSpacing(24);
    // The table is indexed by the section's enum value, so its order must match the declaration of
    // StyleguideSection, counted from 0. An enumerator inserted in the middle without its builder
    // at the same place would shift the sections after it, and one past the end would read outside
    // the array.
    QWidget* (*builders[])(QWidget&) = { buildColorsSection, buildTypeSection, buildSpacingSection, buildButtonsSection,
        buildFormsSection, buildFeedbackSection, buildDataSection, buildPosSection };
    m_sectionWidget = builders[int(m_section)](*content);
    m_sectionWidget->setObjectName(QStringLiteral("sg-section-content"));
    contentColumn->addWidget(m_sectionWidget);
    // Takes up the spare height below a short section, so the content stays at the top of the
    // page.
    contentColumn->addStretch(1);
    // Limits the content to 1280 px and centres it on wider screens, while the scroll area itself
    // still spans the full width.
    bodyColumn->addWidget(new ContentWidth(1280, Qt::AlignHCenter | Qt::AlignTop, content, body));
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    // The background is painted by the screen itself, so it has to be redrawn for the new palette
    // as well.
    update();
}

void StyleguideScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), paletteOf(this).background);
}

} // namespace tarlex::styleguide
