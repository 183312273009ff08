/*
 * Builds an overlay that is a child of the window it covers. The constructor assembles one
 * scrolling sample page, hands it to an adaptive shell, then shows, raises and focuses itself, so
 * creating the object is enough to open it. An event filter on the window keeps both the same
 * size, and Escape retires the overlay. Choosing a destination moves the selected index and leaves
 * the page as it is.
 */
#include "features/styleguide/view/styleguide_shell_demo.h"

#include "features/styleguide/view/sections/sample_products.h"
#include "ui/body_swap.h"
#include "ui/catalogue.h"
#include "ui/controls/adaptive_shell.h"
#include "ui/controls/app_button.h"
#include "ui/controls/avatar.h"
#include "ui/controls/page_bar.h"
#include "ui/controls/sync_status_chip.h"
#include "ui/kit_icons.h"
#include "ui/lists/column_list.h"
#include "ui/responsive.h"
#include "ui/theme_scope.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tarlex::styleguide {

using namespace tarlex::ui;

namespace {

QWidget* demoPage(QWidget& parent)
{
    const AppLocalizations t = catalogueOf(&parent);
    auto* scroll = new QScrollArea(&parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page follows the viewport's width; without this it would keep its own size inside the
    // scroll area.
    scroll->setWidgetResizable(true);
    auto* page = new QWidget(scroll);
    const int pad = formFactorOf(parent.width()) == FormFactor::compact ? 16
        : formFactorOf(parent.width()) == FormFactor::medium            ? 24
                                                                        : 32;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(pad, pad, pad, pad);
    column->setSpacing(0);
    auto* add
        = new AppButton({ .label = t.expensesCategoryAdd(), .onPressed = [] {}, .icon = icons::plus.codePoint }, page);
    column->addWidget(
        new PageHeader({ .title = t.uiSgProducts(), .subtitle = t.uiSgNameHelper(), .trailing = add }, page));
    column->addSpacing(24);
    column->addWidget(sampleProductList(*page, sampleProducts(*page), new QWidget(page), true));
    // Takes up spare height, so that the header and list stay at the top in a tall window.
    column->addStretch(1);
    scroll->setWidget(page);
    return scroll;
}

} // namespace

StyleguideShellDemo::StyleguideShellDemo(QWidget& window)
    : QWidget(&window)
{
    setObjectName(QStringLiteral("sg-shell-demo"));
    // Escape arrives as a key event, so the overlay itself must be able to hold the focus.
    setFocusPolicy(Qt::StrongFocus);
    const AppLocalizations t = catalogueOf(&window);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    AdaptiveShell::Options options;
    // The position in this list is the index that the shell reports. The initial m_selected of 3
    // therefore marks the products entry, which matches the page built below; reordering the
    // entries means changing that value too.
    options.destinations = {
        { icons::dashboard.codePoint, t.uiSgNavDashboard(), {} },
        { icons::cart.codePoint, t.uiSgTill(), t.uiSgGroupSell() },
        { icons::receipt.codePoint, t.uiSgNavOrders(), t.uiSgGroupSell() },
        { icons::package.codePoint, t.uiSgProducts(), t.uiSgGroupShop() },
        { icons::users.codePoint, t.startGuideCustomersSwitch(), t.uiSgGroupShop() },
        { icons::bookOpen.codePoint, t.uiSgNavDebts(), t.uiSgGroupShop() },
        { icons::wallet.codePoint, t.uiSgShifts(), t.uiSgGroupManage() },
        { icons::chartColumn.codePoint, t.uiSgNavReports(), t.uiSgGroupManage() },
        { icons::settings.codePoint, t.uiSgNavSettings(), t.uiSgGroupManage() },
    };
    options.selectedIndex = m_selected;
    // Uses m_shell, which is still null while the shell is being constructed, so this may run only
    // after the constructor has assigned it.
    options.onSelected = [this](int index) {
        m_selected = index;
        m_shell->setSelectedIndex(index);
    };
    options.title = t.uiSgStoreName();
    // The texts are captured by value because `t` is local to this constructor and the builder may
    // run after it has returned.
    options.brand = [t](QWidget& parent) -> QWidget* { return new KAvatar(t.uiSgStoreName(), 32, true, {}, &parent); };
    options.actions = {
        [](QWidget& parent) -> QWidget* {
            return new SyncStatusChip({ .indicator = SyncIndicator::pending,
                                          .pending = 3,
                                          .compact = windowFormFactor(&parent) == FormFactor::compact },
                &parent);
        },
        [t](QWidget& parent) -> QWidget* { return new KAvatar(t.uiSgUserName(), 36, false, {}, &parent); },
    };
    options.body = demoPage(*this);
    m_shell = new AdaptiveShell(std::move(options), this);
    column->addWidget(m_shell);
    // The overlay is in no layout of the window, so it has to follow the window's size through
    // this filter.
    window.installEventFilter(this);
    // The filter sees only later resizes, so the first size is set here. A child added to a window
    // that is already visible stays hidden until shown, and raise puts it above its siblings.
    setGeometry(window.rect());
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void StyleguideShellDemo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        ui::retireWidget(this);
        // Returning without the base call leaves the event accepted, so Escape does not travel on
        // to the window below.
        return;
    }
    QWidget::keyPressEvent(event);
}

bool StyleguideShellDemo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    // The resize is only observed here and still reaches the window.
    return QWidget::eventFilter(watched, event);
}

void StyleguideShellDemo::paintEvent(QPaintEvent*)
{
    // A plain child widget draws no background of its own; without this fill the window's content
    // would show through.
    QPainter painter(this);
    painter.fillRect(rect(), paletteOf(this).background);
}

} // namespace tarlex::styleguide
