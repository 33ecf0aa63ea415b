/*
 * Shows a count badge over a foldable list of chosen events or shows, with _byShow picking which
 * of the two vectors counts. Both public constructors delegate to the private one, which builds
 * the widgets around empty lists; the data then comes from a queued load or from the caller, and
 * rebuild() redraws from the members. The card, its button and the keyboard all end in _onTap(),
 * which folds the list when _loadFlag is set and otherwise navigates to the event choice.
 */
#include "ui/shell/menu_events_widget.h"

#include "core/application/persistence/settings_manager.h"
#include "core/application/service/config_resume.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/log.h"
#include "core/platform/type_name.h"
#include "ui/common/keyboard_activation.h"
#include "ui/common/plain_label.h"
#include "ui/common/svg_icon.h"
#include "ui/l10n/localization.h"
#include "ui/setup/event_chosen_widget.h"
#include "ui/setup/show_chosen_widget.h"
#include "ui/shell/menu_card_icon_button.h"
#include "ui/shell/navigator.h"
#include "ui/shell/route_names.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace quorvel {

// The settings are read before services is moved into the member, so services.settings must not be
// null. While the private constructor runs, _services is still empty.
MenuEventsWidget::MenuEventsWidget(Services services, bool loadFlag, QWidget* parent)
    : MenuEventsWidget(loadFlag, services.settings->getDownloadByShowAsked(), parent) {
    _services = std::move(services);
    if (_loadFlag) {
        // Read once the first frame is drawn.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // _byShow is fixed at construction, so a single load runs. If the card is
                // destroyed before this queued call is delivered, Qt drops it.
                if (_byShow) {
                    auto load = _loadSelectedShows();
                } else {
                    auto load = _loadSelectedEvents();
                }
            },
            Qt::QueuedConnection);
    }
}

MenuEventsWidget::MenuEventsWidget(ChosenEvents chosen, QWidget* parent)
    : MenuEventsWidget(true, chosen.byShow, parent) {
    _events = std::move(chosen.events);
    _shows = std::move(chosen.shows);
    // The private constructor has already drawn the card with empty lists, so the count and the
    // rows must be redone here. No services are set on this path, and no load is queued.
    rebuild();
}

// _listLayout is built on _list, so _list must stay declared before it in the class: members are
// initialised in declaration order. The button gets no icon name yet; the rebuild() at the end
// sets it.
MenuEventsWidget::MenuEventsWidget(bool loadFlag, bool byShow, QWidget* parent)
    : QFrame(parent), _loadFlag(loadFlag), _byShow(byShow), _count(new PlainLabel(this)),
      _button(new MenuCardIconButton(
          QString(), [this] { _onTap(); }, this)),
      _list(new QWidget(this)), _listLayout(new QVBoxLayout(_list)) {
    setObjectName(QStringLiteral("menuEvents"));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(
        QStringLiteral("QFrame#menuEvents { background: white; border: 1px solid %1; border-radius: 10px; }"
                       "QLabel#menuEventsCount { background: %2; color: white; border-radius: 6px;"
                       " font-weight: bold; font-size: 15px; padding: 2px 9px; }")
            .arg(CustomTheme::border.name(), CustomTheme::topBarDark.name()));

    auto* icon = new PlainLabel(this);
    icon->setObjectName(QStringLiteral("menuEventsIcon"));
    icon->setPixmap(svg_icon::pixmap(QStringLiteral("assets/icones/event.svg"), 26, CustomTheme::textDark,
                                     devicePixelRatioF()));
    auto* title = new PlainLabel(S::of(this).selectedEvents(), this);
    title->setObjectName(QStringLiteral("menuEventsTitle"));
    QFont font = title->font();
    font.setPixelSize(18);
    font.setBold(true);
    title->setFont(font);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, CustomTheme::textDark);
    title->setPalette(palette);
    _count->setObjectName(QStringLiteral("menuEventsCount"));
    _count->setAlignment(Qt::AlignCenter);
    _button->setObjectName(QStringLiteral("menuEventsButton"));

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(icon, 0, Qt::AlignVCenter);
    header->addWidget(title, 0, Qt::AlignVCenter);
    // The badge keeps its own height rather than the button's.
    header->addWidget(_count, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(_button);

    _list->setObjectName(QStringLiteral("menuEventsList"));
    _listLayout->setContentsMargins(0, 0, 0, 0);
    _listLayout->setSpacing(6);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 10, 10);
    column->setSpacing(10);
    column->addLayout(header);
    column->addWidget(_list);

    rebuild();
    keyboard_activation::enable(*this, [this] { _onTap(); });
}

MenuEventsWidget::~MenuEventsWidget() = default;

// Reads into a local vector and touches the members after the wait only if the card still exists.
// A failed read is logged and leaves _events, the count and the rows unchanged.
QCoro::Task<> MenuEventsWidget::_loadSelectedEvents() {
    QPointer<MenuEventsWidget> self(this);
    std::vector<Event> loaded;
    try {
        auto reading = loadChosenEvents(_chosenEventsStores());
        loaded = co_await reading;
    } catch (...) {
        // The list stays as it was.
        log::w("MenuEventsWidget - the chosen events could not be read", errorText(std::current_exception()));
        co_return;
    }
    if (!self) {
        co_return;
    }
    _events = std::move(loaded);
    rebuild();
}

// Works as _loadSelectedEvents() does, but for _shows; keep the two in step.
QCoro::Task<> MenuEventsWidget::_loadSelectedShows() {
    QPointer<MenuEventsWidget> self(this);
    std::vector<Show> loaded;
    try {
        auto reading = loadChosenShows(_chosenEventsStores());
        loaded = co_await reading;
    } catch (...) {
        // The list stays as it was.
        log::w("MenuEventsWidget - the chosen shows could not be read", errorText(std::current_exception()));
        co_return;
    }
    if (!self) {
        co_return;
    }
    _shows = std::move(loaded);
    rebuild();
}

ChosenEventsStores MenuEventsWidget::_chosenEventsStores() const {
    return {_services.localEvents, _services.localZoneEvents, _services.localShows};
}

// With three events and _expanded true, the badge says 3, the icon is arrow_up.svg and three rows
// appear; after a tap the badge still says 3, but the icon is arrow_down.svg and the list is
// hidden.
void MenuEventsWidget::rebuild() {
    const std::size_t count = _byShow ? _shows.size() : _events.size();
    _count->setText(QString::number(count));
    if (_loadFlag) {
        _button->setIconAsset(_expanded ? QStringLiteral("assets/icones/arrow_up.svg")
                                        : QStringLiteral("assets/icones/arrow_down.svg"));
    } else {
        _button->setIconAsset(QStringLiteral("assets/icones/add.svg"));
    }

    // takeAt() hands over the layout item, and deleting an item does not delete its widget, so
    // both are deleted. It returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = _listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // An empty list is hidden even when unfolded, so it takes no room under the header.
    const bool shown = _expanded && count > 0;
    if (shown) {
        if (_byShow) {
            for (const Show& show : _shows) {
                _listLayout->addWidget(new ShowChosenWidget(show, _list));
            }
        } else {
            for (const Event& event : _events) {
                _listLayout->addWidget(new EventChosenWidget(event, _list));
            }
        }
    }
    _list->setVisible(shown);
}

void MenuEventsWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        _onTap();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void MenuEventsWidget::_onTap() {
    if (!_loadFlag) {
        // Without a Navigator the tap does nothing.
        if (Navigator* navigator = Navigator::of(this)) {
            navigator->replaceWith(QString(RouteName::eventChoice));
        }
        return;
    }
    _expanded = !_expanded;
    rebuild();
}

} // namespace quorvel
