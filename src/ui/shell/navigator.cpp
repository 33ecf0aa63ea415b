/*
 * Keeps a window's screens and dialogs in step with its own records of them. Named routes pass
 * through open, which waits for a guard if there is one, builds the screen and hands it to show;
 * ready-made screens enter show directly. The entry list mirrors the stacked widget, its last
 * entry being the current screen, so both must change together. Dialogs live in a separate list in
 * opening order, from which forget drops them once they report closed. Those that must stay can
 * step aside for a while and are brought back by a shared timer.
 */
#include "ui/shell/navigator.h"

#include "core/platform/log.h"
#include "core/platform/timer_source.h"
#include "ui/common/dialog_frame_widget.h"
#include "ui/common/tab_stops.h"
#include "ui/shell/asking_screen.h"
#include "ui/shell/dialog_overlay.h"
#include "ui/theme/focus_ring.h"

#include <QApplication>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

// The layout installs itself on `window`, which must therefore have none of its own yet.
Navigator::Navigator(QWidget* window)
    : DialogHost(window), _window(window), _stack(new QStackedWidget(window)) {
    setObjectName(QStringLiteral("navigator"));
    _stack->setObjectName(QStringLiteral("screenStack"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_stack);
}

// Cancels a pending return of dialogs set aside, since its handler works on this object's lists.
Navigator::~Navigator() {
    if (_asideTimer)
        _asideTimer->stop();
}

Navigator* Navigator::of(const QWidget* widget) {
    return qobject_cast<Navigator*>(DialogHost::of(widget));
}

void Navigator::setRoutes(QList<Route> routes, QString fallbackName) {
    _routes = std::move(routes);
    _fallbackName = std::move(fallbackName);
}

bool Navigator::hasRoute(const QString& name) const {
    for (const Route& route : _routes) {
        if (route.name == name)
            return true;
    }
    return false;
}

// The result points into the table and is good only until setRoutes replaces it. With duplicate
// names the first one wins.
const Route* Navigator::findRoute(const QString& name) const {
    for (const Route& route : _routes) {
        if (route.name == name)
            return &route;
    }
    return nullptr;
}

// Refuses a guarded route even when it is reached as the fallback, because buildUnguarded comes
// back through here for that.
QWidget* Navigator::buildScreen(const QString& name, const QVariantMap& arguments) const {
    if (const Route* route = findRoute(name); route && route->guard) {
        log::e("Navigator - " + name.toStdString() + " is locked; it opens only past its guard");
        return nullptr;
    }
    return buildUnguarded(name, arguments);
}

// For a name already past its guard, or one that has none. An unknown name goes to the fallback
// through buildScreen, so a locked fallback yields null instead of opening unasked. The fallback
// must itself be in the table, which keeps the two methods from calling each other endlessly.
QWidget* Navigator::buildUnguarded(const QString& name, const QVariantMap& arguments) const {
    if (const Route* route = findRoute(name))
        return route->builder(arguments);
    if (!_fallbackName.isEmpty() && _fallbackName != name && hasRoute(_fallbackName))
        return buildScreen(_fallbackName, arguments);
    return nullptr;
}

void Navigator::open(const QString& name, const QVariantMap& arguments, bool replace) {
    const Route* route = findRoute(name);
    if (route && route->guard) {
        // The guard may answer long after this call returns, when the window is already gone. Name
        // and arguments are captured by value for the same reason.
        QPointer<Navigator> self(this);
        // A copy: the table may change while the guard waits for its answer.
        const RouteGuard guard = route->guard;
        guard(*this, [self, name, arguments, replace] {
            if (!self)
                return;
            // The route is looked up again by name, because the pointer found above may no longer
            // be valid by now.
            if (QWidget* screen = self->buildUnguarded(name, arguments))
                self->show(screen, name, replace);
        });
        return;
    }
    QWidget* screen = buildUnguarded(name, arguments);
    if (!screen) {
        log::e("Navigator - no route named " + name.toStdString());
        return;
    }
    show(screen, name, replace);
}

void Navigator::replaceWith(const QString& name, const QVariantMap& arguments) {
    open(name, arguments, true);
}

// Bypasses the route table and its guards: the caller answers for the screen being allowed.
void Navigator::replaceWithScreen(QWidget* screen, const QString& name) {
    show(screen, name, true);
}

void Navigator::push(const QString& name, const QVariantMap& arguments) {
    open(name, arguments, false);
}

void Navigator::resetTo(QWidget* screen, const QString& name) {
    // Needed here because show closes dialogs for a replacement alone, and the call below is not
    // one.
    closeAllDialogs();
    for (Entry& entry : _entries) {
        if (entry.screen) {
            _stack->removeWidget(entry.screen);
            // Deletion waits for the event loop, so a handler of the old screen that asked for the
            // reset can still finish. `screen` must not be one of the stacked screens, as all of
            // those go.
            entry.screen->deleteLater();
        }
    }
    _entries.clear();
    show(screen, name, false);
}

bool Navigator::pop() {
    // The last screen stays, so the window is not left empty.
    if (_entries.size() < 2)
        return false;
    Entry top = _entries.takeLast();
    if (top.screen) {
        _stack->removeWidget(top.screen);
        top.screen->deleteLater();
    }
    const Entry& below = _entries.last();
    if (below.screen)
        _stack->setCurrentWidget(below.screen);
    // Checked after the switch above, since a control on a hidden screen does not count as
    // visible. The pointer is null if the control was deleted meanwhile. The focus reason decides
    // whether the mark shows again: Tab for a marked control, mouse for an unmarked one.
    if (below.focus && below.focus->isVisible() && below.focus->isEnabled())
        below.focus->setFocus(below.focusMarked ? Qt::TabFocusReason : Qt::MouseFocusReason);
    log::i("Navigator - back to " + below.name.toStdString());
    emit routeShown(below.name);
    return true;
}

// With screens A and B stacked, showing C leaves A, B, C when pushed and A, C when replacing.
// Replacing on an empty stack simply adds the screen.
void Navigator::show(QWidget* screen, const QString& name, bool replace) {
    // A new screen is never shown under a dialog of the screen it replaces.
    if (replace)
        closeAllDialogs();
    if (!replace && !_entries.isEmpty()) {
        Entry& below = _entries.last();
        QWidget* focused = QApplication::focusWidget();
        // Recorded before the switch below moves the focus. Focus held elsewhere, in a dialog for
        // instance, is not remembered for this screen.
        below.focus = focused && below.screen && below.screen->isAncestorOf(focused) ? focused : nullptr;
        below.focusMarked = below.focus && FocusRing::isShownOn(*focused);
    }
    _stack->addWidget(screen);
    _stack->setCurrentWidget(screen);
    if (replace && !_entries.isEmpty()) {
        Entry old = _entries.takeLast();
        // The new screen is already current here, so removing the old one uncovers nothing else. A
        // screen replaced by itself is kept from deletion.
        if (old.screen && old.screen != screen) {
            _stack->removeWidget(old.screen);
            old.screen->deleteLater();
        }
    }
    _entries.append({screen, name, nullptr, false});
    focusFirstStopOnArrival(screen);
    log::i("Navigator - show " + name.toStdString());
    emit routeShown(name);
}

void Navigator::focusFirstStopOnArrival(QWidget* screen) {
    if (QApplication::focusWidget() != screen)
        return;
    // Queued with the screen as context: the call is dropped if the screen is deleted first, so
    // the captured pointer stays valid.
    QMetaObject::invokeMethod(
        screen,
        [screen] {
            // Unless the screen or the agent has placed it meanwhile.
            if (QApplication::focusWidget() != screen || !screen->isVisible())
                return;
            if (const QList<QWidget*> stops = tabStopsIn(*screen); !stops.isEmpty())
                stops.front()->setFocus(Qt::TabFocusReason);
        },
        Qt::QueuedConnection);
}

QWidget* Navigator::currentScreen() const {
    return _entries.isEmpty() ? nullptr : _entries.last().screen.data();
}

QString Navigator::currentRouteName() const {
    return _entries.isEmpty() ? QString() : _entries.last().name;
}

DialogOverlay* Navigator::openDialog(QWidget* dialog, bool closeOnOutsideTap,
                                     std::function<void()> onClosed) {
    auto* overlay = new DialogOverlay(_window, dialog, closeOnOutsideTap, std::move(onClosed));
    // Listed before dialogOpened goes out, so listeners already find it in the count and as the
    // top dialog.
    _dialogs.append(overlay);
    connect(overlay, &DialogOverlay::closed, this, [this](DialogOverlay* closed) { forget(closed); });
    emit dialogOpened(dialog);
    return overlay;
}

DialogOverlay* Navigator::openDialogFor(const QWidget* from, QWidget* dialog, bool closeOnOutsideTap,
                                        std::function<void()> onClosed, const QString& title) {
    const AskingScreen asking = AskingScreen::of(*this, from);
    if (!asking.mayOpenDialog()) {
        log::i("Dialog dropped - " + dialog->objectName().toStdString() +
               (title.isEmpty() ? std::string() : " \"" + title.toStdString() + "\"") + ": " + asking.why());
        // The caller's pointer dangles from here on; a null result means the dialog must not be
        // touched.
        delete dialog;
        return nullptr;
    }
    // Tied before it opens, so whatever reacts to the opening already finds the dialog linked to
    // its screen.
    asking.tie(dialog);
    return openDialog(dialog, closeOnOutsideTap, std::move(onClosed));
}

DialogOverlay* Navigator::openLastingDialog(QWidget* dialog, std::function<void()> onClosed) {
    DialogOverlay* overlay = openDialog(dialog, false, std::move(onClosed));
    // It stays in the general list too, so it is counted and closeDialog finds it; this second
    // list is what closeAllDialogs spares.
    _lastingDialogs.append(overlay);
    return overlay;
}

void Navigator::speakForScreenOf(const QWidget* from, QWidget* windowOfItsOwn) const {
    AskingScreen::of(*this, from).tie(windowOfItsOwn);
}

bool Navigator::closeDialog(const QWidget* widgetInDialog) {
    for (const QPointer<DialogOverlay>& overlay : _dialogs) {
        if (overlay && !overlay->isClosed() && overlay->dialog() &&
            (overlay->dialog() == widgetInDialog || overlay->dialog()->isAncestorOf(widgetInDialog))) {
            overlay->close();
            // Closing can take the overlay out of the list through forget, so the loop must not go
            // on.
            return true;
        }
    }
    return false;
}

void Navigator::closeAllDialogs() {
    // Walks a copy, because each close can shrink the list through forget while the loop runs.
    const auto dialogs = _dialogs;
    for (const QPointer<DialogOverlay>& overlay : dialogs) {
        if (overlay && !_lastingDialogs.contains(overlay))
            overlay->close();
    }
}

int Navigator::openDialogCount() const {
    return int(openDialogs().size());
}

QWidget* Navigator::topDialog() const {
    const QList<QPointer<QWidget>> open = openDialogs();
    return open.isEmpty() ? nullptr : open.last().data();
}

QList<QPointer<QWidget>> Navigator::openDialogs() const {
    QList<QPointer<QWidget>> open;
    for (const QPointer<DialogOverlay>& overlay : _dialogs) {
        // An overlay may still be listed after it closed or while it is aside; neither counts as
        // open. List order is opening order, which makes the last one the top.
        if (overlay && !overlay->isClosed() && !overlay->isAside() && overlay->dialog())
            open.append(overlay->dialog());
    }
    return open;
}

DialogOverlay* Navigator::overlayOf(const QWidget* dialog) const {
    for (const QPointer<DialogOverlay>& overlay : _dialogs) {
        if (overlay && dialog && overlay->dialog() == dialog)
            return overlay;
    }
    return nullptr;
}

bool Navigator::mustStay(const DialogOverlay& overlay) const {
    const auto* frame = qobject_cast<const DialogFrameWidget*>(overlay.dialog());
    return (frame && frame->mustStay()) || _lastingDialogs.contains(&overlay);
}

// Three outcomes for each dialog: one that must stay steps aside, an ordinary one closes, and one
// already gone or closed is skipped. The pointers turn null by themselves when a dialog is
// deleted.
void Navigator::giveWay(const QList<QPointer<QWidget>>& dialogs, std::chrono::milliseconds aside) {
    for (const QPointer<QWidget>& dialog : dialogs) {
        DialogOverlay* overlay = overlayOf(dialog);
        if (!overlay || overlay->isClosed())
            continue;
        if (mustStay(*overlay))
            overlay->stepAside();
        else if (!overlay->isAside())
            overlay->close();
    }
    // Looks at all dialogs, not just those passed in, so a later call also postpones the return of
    // a notice set aside earlier.
    const bool anyAside = std::any_of(_dialogs.cbegin(), _dialogs.cend(), [](const auto& overlay) {
        return overlay && !overlay->isClosed() && overlay->isAside();
    });
    if (!anyAside)
        return;
    // Each giving way gives what must be seen its full time again.
    if (!_services.timers) {
        // With no timer source the delay is ignored and the notices return on the next turn of the
        // event loop, so they cannot stay hidden for good.
        QMetaObject::invokeMethod(
            this, [this] { bringBackWhatStepsAside(); }, Qt::QueuedConnection);
        return;
    }
    if (!_asideTimer) {
        _asideTimer = _services.timers->createTimer();
        connect(_asideTimer.get(), &Timer::timeout, this, [this] { bringBackWhatStepsAside(); });
    }
    // One timer serves every notice: with 3000 ms, one set aside at 0 and another at 2000 both
    // return at 5000.
    _asideTimer->start(aside, true);
}

void Navigator::bringBackWhatStepsAside() {
    // Each comes back at its place: under a dialog opened over it meanwhile.
    for (qsizetype at = 0; at < _dialogs.size(); ++at) {
        DialogOverlay* overlay = _dialogs[at];
        if (!overlay || overlay->isClosed() || !overlay->isAside())
            continue;
        // The nearest open dialog above, skipping those still aside. For A and B aside and C open,
        // in that order, both are given C; null means nothing open lies above.
        DialogOverlay* over = nullptr;
        for (qsizetype next = at + 1; next < _dialogs.size() && !over; ++next) {
            if (_dialogs[next] && !_dialogs[next]->isClosed() && !_dialogs[next]->isAside())
                over = _dialogs[next];
        }
        overlay->comeBack(over);
        if (overlay->dialog())
            log::i("Navigator - " + overlay->dialog()->objectName().toStdString() + " is back");
    }
}

// A notice set aside does not count as covering the screen, whereas a lasting dialog does while it
// is open.
bool Navigator::isOnTop(const QWidget* widget) const {
    QWidget* current = currentScreen();
    if (!current || openDialogCount() > 0)
        return false;
    return widget == current || current->isAncestorOf(widget);
}

void Navigator::forget(DialogOverlay* overlay) {
    // Also sweeps out entries whose overlay was destroyed. Both lists are cleared before the
    // signal, so listeners read the new count.
    const auto isGone = [overlay](const QPointer<DialogOverlay>& open) { return !open || open == overlay; };
    _dialogs.removeIf(isGone);
    _lastingDialogs.removeIf(isGone);
    emit dialogClosed();
}

} // namespace quorvel
