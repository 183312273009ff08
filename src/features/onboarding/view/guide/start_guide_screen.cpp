/*
 * Walks a new store through a list of feature switches and writes the choices once, at the end.
 * take waits for the first store row and derives from it the starting values, the working copy and
 * the steps; from then on the screen lives from m_initial, m_edited and m_index. Switches change
 * m_edited through set, the buttons move m_index through advance, and both end in rebuild, which
 * replaces the whole page. Reaching the closing card saves the differences and clears the guide's
 * flag; skipping everything clears the flag without saving.
 */
#include "features/onboarding/view/guide/start_guide_screen.h"

#include "app_state/router/redirect.h"
#include "app_state/router/routes.h"
#include "app_state/session/app_session.h"
#include "app_state/session/store_context.h"
#include "core/state/provider_container.h"
#include "features/onboarding/flow/start_guide_flow.h"
#include "features/onboarding/state/onboarding_state.h"
#include "features/onboarding/view/frame/onboarding_icons.h"
#include "features/onboarding/view/guide/guide_motion.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/app_button.h"
#include "ui/controls/confirm_dialog.h"
#include "ui/controls/notices.h"
#include "ui/controls/state_views.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/kept_place.h"
#include "ui/provider_subscriber.h"
#include "ui/responsive.h"
#include "ui/styled_label.h"
#include "ui/theme_scope.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

namespace tarlex::onboarding {

namespace {

Q_LOGGING_CATEGORY(guideLog, "tarlex.onboarding.guide")

struct CardText {
    char32_t icon;
    QString title;
    QString text;
};

// The closing card's text stands after the switch rather than in a default branch, so a compiler
// that checks enum switches can still point out a step that has no case here.
CardText cardText(const AppLocalizations& l, GuideStep step)
{
    switch (step) {
    case GuideStep::kitchen:
        return { icons::chefHat.codePoint, l.startGuideKitchenTitle(), l.startGuideKitchenText() };
    case GuideStep::customers:
        return { icons::users.codePoint, l.startGuideCustomersTitle(), l.startGuideCustomersText() };
    case GuideStep::expenses:
        return { icons::wallet.codePoint, l.startGuideExpensesTitle(), l.startGuideExpensesText() };
    case GuideStep::payroll:
        return { icons::banknote.codePoint, l.startGuidePayrollTitle(), l.startGuidePayrollText() };
    case GuideStep::shifts:
        return { icons::clock.codePoint, l.startGuideShiftsTitle(), l.startGuideShiftsText() };
    case GuideStep::registerStep:
        return { icons::calculator.codePoint, l.startGuideRegisterTitle(), l.startGuideRegisterText() };
    case GuideStep::done:
        break;
    }
    return { icons::partyPopper.codePoint, l.startGuideDoneTitle(), l.startGuideDoneText() };
}

// A switch row that toggles wherever it is tapped, not only on its box and label.
class GuideSwitchRow final : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

    // A row that depends on the one above stands indented on the leading side, on the right
    // in right-to-left languages.
    void setIndent(int indent)
    {
        m_indent = indent;
        placeIndent();
    }

    // QCheckBox leaves contents margins out of its own hint. Without the added width an indented
    // label would be given 24 pixels too few and could be cut off.
    QSize sizeHint() const override { return QCheckBox::sizeHint() + QSize(m_indent, 0); }
    QSize minimumSizeHint() const override { return QCheckBox::minimumSizeHint() + QSize(m_indent, 0); }

protected:
    // The indent counts as part of the row, so a tap left of a nested box toggles it too.
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

    // The style draws a check box over its whole rectangle: the box and its text are drawn in
    // the part the indent leaves.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.rect = contentsRect();
        painter.drawControl(QStyle::CE_CheckBox, option);
    }

    void changeEvent(QEvent* event) override
    {
        // Contents margins are plain left and right values, so a change of reading direction has
        // to work them out again to move the indent to the other side.
        if (event->type() == QEvent::LayoutDirectionChange)
            placeIndent();
        QCheckBox::changeEvent(event);
    }

private:
    void placeIndent() { setContentsMargins(ui::directionalMargins(layoutDirection(), m_indent, 0, 0, 0)); }

    int m_indent = 0;
};

QFrame* cardFrame(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

} // namespace

StartGuideScreen::StartGuideScreen(
    state::ProviderContainer& container, std::function<void(const QString&)> go, QWidget* parent)
    : QWidget(parent)
    , m_container(container)
    , m_go(std::move(go))
    , m_flow(std::make_unique<StartGuideFlow>(onboardingPorts(container)))
{
    // The store row may be there already or come later. take is therefore called once by hand as
    // well as from the subscriber, and if it found nothing the loading page is put up until the
    // subscriber calls it again.
    setObjectName(QStringLiteral("start-guide-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_subscriber = new ui::ProviderSubscriber(
        container, [this] { take(); }, this);
    m_subscriber->watch(app_state::currentStoreProvider);
    take();
    if (!m_initial)
        rebuild();
}

StartGuideScreen::~StartGuideScreen() = default;

// Empty while the store row is still awaited; callers must not take that for a step.
std::optional<GuideStep> StartGuideScreen::currentStep() const
{
    if (!m_initial || m_steps.empty())
        return std::nullopt;
    return m_steps[size_t(m_index)];
}

void StartGuideScreen::take()
{
    // The first store row that arrives is the one the guide starts from; later ones are not.
    if (m_initial)
        return;
    const auto store = m_container.read(app_state::currentStoreProvider);
    // Still loading, failed, or no store at all: m_initial stays empty and the loading page stays
    // up, so a later row can still start the guide.
    if (!store.hasValue() || !store.value())
        return;
    // Two copies of the same values: m_initial stays as the base for the final comparison and for
    // skipped steps, while m_edited takes the user's changes.
    m_initial = GuideValues::fromStore(*store.value());
    m_edited = m_initial;
    const BusinessProfile* profile = m_container.read(app_state::storeProfileProvider);
    // The step list is fixed here for the whole run. A missing profile counts as having neither
    // tables nor kitchen.
    m_steps = guideSteps(profile && (profile->modules.tables || profile->modules.kitchen));
    rebuild();
}

void StartGuideScreen::rebuild()
{
    // A switch turned builds the step again: the keys stay on the control of that name.
    const QWidget* focus = QApplication::focusWidget();
    // Read before the old page is taken out, as the focused control goes with it. Only a control
    // inside the page counts; otherwise the name stays empty.
    const QString focused = m_page && m_page->isAncestorOf(focus) ? focus->objectName() : QString();
    if (m_page) {
        // The control whose signal led here may sit in the old page, so the page is retired rather
        // than deleted on the spot.
        ui::retireFromLayout(*layout(), m_page);
    }
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    if (!m_initial) {
        m_page = new ui::LoadingView({}, std::chrono::milliseconds(300), this);
        layout()->addWidget(m_page);
        return;
    }
    const GuideStep step = m_steps[size_t(m_index)];
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* canvas = new QWidget(scroll);
    auto* outer = new QHBoxLayout(canvas);
    outer->setContentsMargins(16, 24, 16, 32);
    auto* column = new QWidget(canvas);
    column->setMaximumWidth(560);
    auto* content = new QVBoxLayout(column);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(16);
    outer->addStretch(1);
    // With stretches of 1, 100 and 1 the column takes nearly the full width on a narrow screen.
    // Once it reaches its maximum of 560 the two outer stretches share the rest and keep it
    // centred.
    outer->addWidget(column, 100);
    outer->addStretch(1);

    auto* header = new QHBoxLayout();
    header->setSpacing(12);
    // The step that was on screen before this build. Moving from index 1 to 2 gives from 1, so the
    // dots ease and the card slides in; after a switch at index 2 both are 2 and nothing moves. A
    // negative m_shownIndex means no step was shown yet, so the first one stands still too.
    const int from = m_shownIndex < 0 ? m_index : m_shownIndex;
    header->addWidget(new GuideDots(from, m_index, int(m_steps.size()), column), 0, Qt::AlignVCenter);
    // Read left to right in every language; screen readers get the sentence.
    QLabel* progress = ui::plainTextLabel(QChar(0x2066) + QString::number(m_index + 1) + QLatin1Char('/')
            + QString::number(m_steps.size()) + QChar(0x2069),
        theme.text().labelLarge.withColor(theme.palette().mutedForeground), column);
    progress->setObjectName(QStringLiteral("start-guide-progress"));
    // The closing card counts as a step here: five cards with switches and the closing one make
    // the first read as 1 of 6.
    progress->setAccessibleName(l.startGuideProgress(m_index + 1, int(m_steps.size())));
    header->addWidget(progress);
    header->addStretch(1);
    // The closing card gets no skip or next buttons. Past it there is no further step, and the
    // flag was cleared on the way to it.
    if (step != GuideStep::done) {
        auto* skipAllButton = new QPushButton(l.startGuideSkipAll(), column);
        skipAllButton->setObjectName(QStringLiteral("start-guide-skip-all"));
        skipAllButton->setFlat(true);
        skipAllButton->setEnabled(!m_saving);
        connect(skipAllButton, &QPushButton::clicked, this, [this] { skipAll(); });
        header->addWidget(skipAllButton);
    }
    content->addLayout(header);
    if (step != GuideStep::done) {
        QLabel* title = ui::plainTextLabel(l.startGuideTitle(), theme.text().headlineSmall, column);
        title->setWordWrap(true);
        content->addWidget(title);
    }
    // Both builders make the card as a child of the screen; it is moved into the column afterwards
    // and named after its step.
    QWidget* card = step == GuideStep::done ? doneCard() : stepCard(step);
    card->setParent(column);
    card->setObjectName(QStringLiteral("start-guide-step-") + guideStepName(step));
    // A new step's card comes in; a rebuild of the same step (a switch turned) stays put.
    if (from != m_index)
        content->addWidget(new GuideSlideIn(card, column));
    else
        content->addWidget(card);
    if (step != GuideStep::done) {
        auto* next
            = new ui::AppButton({ .label = l.startGuideNext(),
                                    .onPressed = [this] { advance(*m_edited); },
                                    .icon = layoutDirection() == Qt::RightToLeft ? ui::icons::arrowLeft.codePoint
                                                                                 : ui::icons::arrowRight.codePoint,
                                    .busy = m_saving,
                                    .expand = true },
                column);
        next->setObjectName(QStringLiteral("start-guide-next"));
        content->addWidget(next);
        auto* skip = new QPushButton(l.startGuideSkipStep(), column);
        skip->setObjectName(QStringLiteral("start-guide-skip-step"));
        skip->setFlat(true);
        skip->setEnabled(!m_saving);
        connect(skip, &QPushButton::clicked, this, [this] { skipStep(); });
        content->addWidget(skip, 0, Qt::AlignHCenter);
    }
    content->addStretch(1);
    scroll->setWidget(canvas);
    m_page = scroll;
    // Has to be worked out before m_shownIndex is brought up to date, or each build would look
    // like a repeat of the same step and the keys would not go to the new step's first switch.
    const bool newStep = m_shownIndex != m_index;
    m_shownIndex = m_index;
    layout()->addWidget(m_page);
    m_page->show();
    // Comes after show, since a hidden widget cannot take the keys at once. A new step passes no
    // name, so a control that has the same name on both steps, such as Next, does not keep them.
    takeTheKeys(newStep ? QString() : focused);
}

void StartGuideScreen::takeTheKeys(const QString& focused)
{
    // The controls are new after each build, so each gets the event filter again. The filter is
    // what makes the arrow keys and Return work on this page.
    const QList<QAbstractButton*> controls = m_page->findChildren<QAbstractButton*>();
    for (QAbstractButton* control : controls)
        control->installEventFilter(this);
    // A remembered control may be gone or disabled in the new page, for example a row that depends
    // on a switch just turned off; then the first switch takes over. If there is no usable switch
    // the finish button is tried, and if that is missing too the keys are left where they are.
    QWidget* target = focused.isEmpty() ? nullptr : m_page->findChild<QWidget*>(focused);
    // A new step starts the keys on its first switch; the last card on its way out.
    if (!target || !target->isEnabled()) {
        target = m_page->findChild<QCheckBox*>();
        if (!target || !target->isEnabled())
            target = m_page->findChild<QWidget*>(QStringLiteral("start-guide-finish"));
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

bool StartGuideScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* control = qobject_cast<QAbstractButton*>(watched);
    const auto* press = static_cast<QKeyEvent*>(event);
    // Keys with Shift, Control or the like keep their usual meaning. The keypad flag is let
    // through because the Enter key of the number block carries it.
    if (!control || press->modifiers() & ~Qt::KeypadModifier)
        return QWidget::eventFilter(watched, event);
    switch (press->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        // The card's controls stand one under the other: the arrows walk them as Tab does,
        // Up back towards the top.
        focusNextPrevChild(press->key() == Qt::Key_Down);
        // The key counts as handled, so the button's own arrow handling does not move the focus a
        // second time.
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return on a switch goes on as "Next" does; on a button it presses that button.
        if (qobject_cast<QCheckBox*>(control)) {
            // advance looks at the step after the current one, so it must not be called on the
            // closing card or before the values are there.
            if (m_edited && currentStep() != GuideStep::done)
                advance(*m_edited);
        } else {
            control->click();
        }
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// Builds the switches from m_edited alone. A switch holds no state of its own that matters: a
// click goes to set, which changes the values and has the whole card built again from them.
QWidget* StartGuideScreen::stepCard(GuideStep step)
{
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    const CardText text = cardText(l, step);
    QFrame* card = cardFrame(this);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(8);
    auto* icon = new QLabel(ui::iconText(text.icon), card);
    icon->setFont(ui::iconFont(28));
    column->addWidget(icon);
    column->addWidget(ui::plainTextLabel(text.title, theme.text().titleLarge.withWeight(600), card));
    QLabel* explanation
        = ui::plainTextLabel(text.text, theme.text().bodyMedium.withColor(theme.palette().mutedForeground), card);
    explanation->setWordWrap(true);
    column->addWidget(explanation);
    column->addSpacing(8);
    const GuideValues& values = *m_edited;
    // The two helpers capture local variables by reference and may be used only within this call.
    // The handler connected to the box outlives it and therefore copies the field.
    const auto row = [&](GuideField field, const QString& label, bool shown, bool enabled, bool nested) {
        auto* box = new GuideSwitchRow(label, card);
        box->setObjectName(QStringLiteral("guide-") + guideFieldName(field));
        box->setChecked(shown);
        box->setEnabled(enabled && !m_saving);
        box->setMinimumHeight(nested ? 40 : 48);
        if (nested)
            box->setIndent(24);
        // clicked reports what the user does and not setChecked, so filling in the stored value
        // cannot be taken for a choice and start another rebuild.
        connect(box, &QCheckBox::clicked, this, [this, field](bool on) { set(field, on); });
        column->addWidget(box);
        return box;
    };
    const auto hint = [&](const QString& message, const QString& key) {
        QLabel* label
            = ui::plainTextLabel(message, theme.text().bodySmall.withColor(theme.palette().mutedForeground), card);
        label->setWordWrap(true);
        label->setObjectName(key);
        column->addWidget(label);
        return label;
    };
    switch (step) {
    case GuideStep::kitchen:
        row(GuideField::kitchenPrintEnabled, l.startGuideKitchenSwitch(), values[GuideField::kitchenPrintEnabled], true,
            false);
        // The hint keeps its place while the switch is off: a tick on it moves nothing down
        // (Next, under the pointer that is about to click it).
        if (QLabel* kitchenHint = hint(l.startGuideKitchenHint(), QStringLiteral("start-guide-kitchen-hint"))) {
            ui::keepPlaceWhileHidden(*kitchenHint);
            kitchenHint->setVisible(values[GuideField::kitchenPrintEnabled]);
        }
        break;
    case GuideStep::customers: {
        const bool customers = values[GuideField::customersEnabled];
        row(GuideField::customersEnabled, l.startGuideCustomersSwitch(), customers, true, false);
        // Credit sales depend on customers: the row shows what creditShown makes of both values
        // and can be turned only while customers are on. With customers off it stays visible but
        // disabled, with the reason under it.
        row(GuideField::creditSalesEnabled, l.startGuideCustomersCredit(), values.creditShown(), customers, true);
        if (!customers)
            hint(l.startGuideCustomersCreditLocked(), QStringLiteral("start-guide-credit-locked"));
        break;
    }
    case GuideStep::expenses: {
        const bool open = values[GuideField::expensesEnabled];
        row(GuideField::expensesEnabled, l.startGuideExpensesSwitch(), open, true, false);
        // The cashier row opens and closes with expenses; built for the first time it is
        // simply there or not.
        const bool wasOpen = m_cashierRowOpen.value_or(open);
        m_cashierRowOpen = open;
        if (open || wasOpen) {
            QCheckBox* cashier = row(GuideField::cashierExpensesAllowed, l.startGuideExpensesCashier(),
                values[GuideField::cashierExpensesAllowed], open, true);
            // The helper has already put the row into the column. It must leave that layout before
            // GuideGrow takes it over, as one widget cannot be placed by two parents.
            column->removeWidget(cashier);
            auto* grow = new GuideGrow(cashier, wasOpen, open, card);
            grow->setObjectName(QStringLiteral("start-guide-cashier-row"));
            column->addWidget(grow);
        }
        break;
    }
    case GuideStep::payroll:
        row(GuideField::payrollEnabled, l.startGuidePayrollSwitch(), values[GuideField::payrollEnabled], true, false);
        break;
    case GuideStep::shifts:
        row(GuideField::shiftsEnabled, l.startGuideShiftsSwitch(), values[GuideField::shiftsEnabled], true, false);
        break;
    case GuideStep::registerStep:
        row(GuideField::customAmountEnabled, l.startGuideRegisterSwitch(), values[GuideField::customAmountEnabled],
            true, false);
        break;
    case GuideStep::done:
        break;
    }
    return card;
}

// Offers the next places to go, chosen by the kind of session, and a button to the landing page
// that is there in either case. Nothing is saved from here: advance has done that before this card
// is built.
QWidget* StartGuideScreen::doneCard()
{
    const AppLocalizations l = ui::catalogueOf(this);
    const ui::TarlexTheme& theme = ui::themeOf(this);
    QFrame* card = cardFrame(this);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(8);
    auto* icon = new QLabel(ui::iconText(icons::partyPopper.codePoint), card);
    icon->setFont(ui::iconFont(32));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* title = ui::plainTextLabel(l.startGuideDoneTitle(), theme.text().titleLarge.withWeight(600), card);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    QLabel* text = ui::plainTextLabel(l.startGuideDoneText(), theme.text().bodyMedium, card);
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    const app_state::AppSession session = m_container.read(app_state::sessionProvider);
    // Without a signed-in user the role is passed on as missing rather than as an empty text.
    const std::optional<QString> role = session.user ? std::optional(session.user->role) : std::nullopt;
    const BusinessProfile* profile = m_container.read(app_state::storeProfileProvider);
    const StoreFeatures features = m_container.read(app_state::storeFeaturesProvider);
    // The same question the router asks, so a tile is not offered for a page this role, trade or
    // feature set cannot open. Without a profile each tile that depends on it is left out.
    const auto mayOpen
        = [&](const QString& path) { return profile && app_state::canOpenLocation(path, *profile, role, features); };
    const auto tile = [&](const QString& id, char32_t glyph, const QString& label, const QString& target) {
        auto* button = new QPushButton(ui::iconText(glyph) + QStringLiteral("  ") + label, card);
        button->setObjectName(QStringLiteral("start-guide-tile-") + id);
        // Icon and label are one text, so the font has to be able to draw both.
        button->setFont(ui::withIconGlyphs(theme.defaultFont()));
        button->setMinimumHeight(48);
        connect(button, &QPushButton::clicked, this, [this, target] { m_go(target); });
        column->addWidget(button);
    };
    if (session.isDemo()) {
        if (mayOpen(app_state::Routes::pos().toString()))
            tile(QStringLiteral("pos"), icons::shoppingCart.codePoint, l.startGuideDemoTryPos(),
                app_state::Routes::pos().toString());
        if (mayOpen(app_state::Routes::customers().toString()))
            tile(QStringLiteral("customers"), icons::users.codePoint, l.startGuideDemoCustomers(),
                app_state::Routes::customers().toString());
        // Not checked with mayOpen and not built by tile: it leads to a question and the removal
        // of the sample shop before any page is opened.
        auto* account = new QPushButton(
            ui::iconText(icons::userPlus.codePoint) + QStringLiteral("  ") + l.startGuideDemoAccount(), card);
        account->setObjectName(QStringLiteral("start-guide-tile-account"));
        account->setFont(ui::withIconGlyphs(theme.defaultFont()));
        account->setMinimumHeight(48);
        connect(account, &QPushButton::clicked, this, [this] { createAccountFromDemo(); });
        column->addWidget(account);
    } else {
        if (mayOpen(app_state::Routes::productNew().toString()))
            tile(QStringLiteral("product"), icons::packagePlus.codePoint, l.startGuideDoneFirstProduct(),
                app_state::Routes::productNew().toString());
        // Being able to open the staff page is not enough for inviting; the right to change the
        // store's settings is asked for as well.
        if (mayOpen(app_state::Routes::staff().toString()) && session.can(QStringLiteral("store.settings.write")))
            tile(QStringLiteral("staff"), icons::userPlus.codePoint, l.startGuideDoneInviteStaff(),
                app_state::Routes::staff().toString());
        if (mayOpen(app_state::Routes::settingsPrinter().toString()))
            tile(QStringLiteral("printer"), icons::printer.codePoint, l.startGuideDonePrinter(),
                app_state::Routes::settingsPrinter().toString());
    }
    column->addSpacing(8);
    auto* finish = new ui::AppButton(
        { .label = l.startGuideDoneToOverview(), .onPressed = [this] { leave(); }, .expand = true }, card);
    finish->setObjectName(QStringLiteral("start-guide-finish"));
    column->addWidget(finish);
    return card;
}

// The sample shop goes first; only once it is gone does the sign-up open, so a real account
// never starts on top of demo data.
void StartGuideScreen::createAccountFromDemo()
{
    const AppLocalizations l = ui::catalogueOf(this);
    // The dialog and the removal both answer later, when the screen may already be gone. The
    // handlers hold this guarded pointer instead of this and check it before each use.
    QPointer<StartGuideScreen> self(this);
    ui::showConfirmDialog(this,
        { .title = l.startGuideDemoAccountTitle(),
            .confirmLabel = l.startGuideDemoAccountConfirm(),
            .message = l.startGuideDemoAccountText() },
        [self](bool confirmed) {
            if (!confirmed || !self)
                return;
            const DemoReset reset = self->m_container.read(demoResetProvider);
            // The provider may hold no function; then there is nothing to remove, and the guide
            // stays open without going to the sign-up.
            if (!reset) {
                qCWarning(guideLog) << "Keine Demo zum Entfernen vorhanden";
                return;
            }
            reset(self, [self](bool removed) {
                if (!removed || !self)
                    return;
                // Set before the change of page, so that the cloud set-up finds the sign-up chosen
                // when it opens.
                self->m_container.notifier(cloudEntryProvider).set(CloudEntry::signUp);
                self->m_go(app_state::Routes::setupCloud().toString());
            });
        });
}

void StartGuideScreen::set(GuideField field, bool value)
{
    if (!m_edited || m_saving)
        return;
    // GuideValues::set gives back the changed values instead of changing them in place. rebuild
    // has to follow, because dependent rows and hints are worked out only while a card is built.
    m_edited = m_edited->set(field, value);
    rebuild();
}

// The one way forward, used by Next, by Return on a switch and by skipStep. It expects a current
// step with another after it, which holds as long as the closing card is last in m_steps and does
// not call it.
void StartGuideScreen::advance(const GuideValues& values)
{
    if (!m_initial || m_saving)
        return;
    m_edited = values;
    // With the steps kitchen, expenses, done: at index 0 the next is expenses, so the index just
    // moves on; at index 1 the next is done, so the code below saves first. Up to that point
    // nothing has been written.
    if (m_steps[size_t(m_index) + 1] != GuideStep::done) {
        ++m_index;
        rebuild();
        return;
    }
    // Holds just the fields that differ from the start, so a switch turned on and off again is not
    // written. The map may be empty, and save is called all the same.
    const std::map<GuideField, bool> changes = values.changesFrom(*m_initial);
    m_saving = true;
    try {
        m_flow->save(changes);
    } catch (const std::exception& error) {
        qCWarning(guideLog) << "Startleitfaden nicht gespeichert:" << error.what();
        // Index and choices stay as they were, so the last step is shown again and Next can repeat
        // the save. m_saving must be cleared before rebuild, which would otherwise build the
        // controls disabled.
        m_saving = false;
        ui::showNotice(this, ui::catalogueOf(this).startGuideSaveFailed(), ui::NoticeKind::error);
        rebuild();
        return;
    }
    // Only after a successful save, since a failed one returns above: the guide's flag then stays
    // and the choices are not lost behind it.
    clearFlag();
    m_saving = false;
    // The index moves last, so the closing card cannot appear before the choices are stored.
    ++m_index;
    rebuild();
}

void StartGuideScreen::skipStep()
{
    if (!m_initial || m_saving)
        return;
    // Puts this step's switches back to their starting values and then goes on as Next does. A
    // switch turned on and then skipped is thus not among the changes, while choices from other
    // steps are kept; on the last step they are saved.
    advance(m_edited->resetStep(*m_initial, m_steps[size_t(m_index)]));
}

// Drops the choices of earlier steps as well, because nothing is written before the last step.
// m_leaving stays set, so a second press while the page is changing does nothing.
void StartGuideScreen::skipAll()
{
    if (m_saving || m_leaving)
        return;
    m_leaving = true;
    clearFlag();
    leave();
}

// Does not clear the flag itself: skipAll does so just before, and the closing card is reached
// only after advance has done it. Without a user the landing page is looked up with an empty role.
void StartGuideScreen::leave()
{
    const app_state::AppSession session = m_container.read(app_state::sessionProvider);
    m_go(app_state::landingFor(session.user ? session.user->role : QString()));
}

void StartGuideScreen::clearFlag()
{
    m_flow->finish();
}

} // namespace tarlex::onboarding
