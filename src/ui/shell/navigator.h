#pragma once

#include "ui/common/dialog_host.h"
#include "ui/common/window_services.h"
#include "ui/shell/dialog_overlay.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

class QStackedWidget;
class QWidget;

namespace quorvel {

class Timer;

// Builds the screen of a route; `arguments` are what the caller passed with the route.
using ScreenBuilder = std::function<QWidget*(const QVariantMap& arguments)>;

class Navigator;

// Asked before a locked route opens: calls `open` only when the way is clear (a password given), else leaves
// the current screen as it is.
using RouteGuard = std::function<void(Navigator& navigator, std::function<void()> open)>;

// One route of the table: its name, how its screen is built and, for a locked route, its guard.
struct Route {
    Route(QString routeName, ScreenBuilder screenBuilder, RouteGuard routeGuard = {})
        : name(std::move(routeName)), builder(std::move(screenBuilder)), guard(std::move(routeGuard)) {}

    QString name;
    ScreenBuilder builder;
    RouteGuard guard;
};

// Owns the screens of the window (a stack of routes shown in a QStackedWidget), the route table and the
// open dialogs: the window's dialog host. A dialog is an overlay over the whole window, opened without
// blocking; it closes when a caller's action closes it, or on a tap outside it when its caller asked for
// that.
class Navigator : public DialogHost {
    Q_OBJECT
public:
    // Fills `window` with the screen stack. The navigator is a child of `window`.
    explicit Navigator(QWidget* window);
    ~Navigator() override;

    // The navigator of the window that holds `widget`, or null.
    static Navigator* of(const QWidget* widget);

    // What the window's widgets share (see WindowServices); set by whoever builds the window.
    void setServices(WindowServices services) { _services = std::move(services); }
    const WindowServices& services() const override { return _services; }

    // The route table in its order; a name outside it is built by the fallback route when one is named.
    void setRoutes(QList<Route> routes, QString fallbackName = {});
    bool hasRoute(const QString& name) const;
    // The screen of `name`, built anew (the fallback's screen for a name outside the table); null when
    // neither exists, and for a locked route, which only replaceWith and push open, past its guard.
    QWidget* buildScreen(const QString& name, const QVariantMap& arguments = {}) const;

    // Replaces the current screen by the route's screen (the stack keeps its depth).
    void replaceWith(const QString& name, const QVariantMap& arguments = {});
    // Replaces the current screen by one already built, shown under `name`.
    void replaceWithScreen(QWidget* screen, const QString& name);
    // Puts the route's screen over the current one.
    void push(const QString& name, const QVariantMap& arguments = {});
    // Removes every screen and shows this one alone.
    void resetTo(QWidget* screen, const QString& name);
    // Back to the screen under the current one; false when there is none.
    bool pop();

    QWidget* currentScreen() const;
    QString currentRouteName() const;
    QWidget* window() const override { return _window; }
    QStackedWidget* stack() const { return _stack; }

    // Opens `dialog` over the window, centred on a dimmed backdrop, and gives it the focus. The navigator
    // owns it until it closes. `onClosed` runs once when it closes, however it closes.
    DialogOverlay* openDialog(QWidget* dialog, bool closeOnOutsideTap, std::function<void()> onClosed = {});
    // Opens `dialog` as openDialog does, for the screen `from` speaks for. A screen the agent left, or one a
    // pushed screen covers, opens nothing: its late answer would land on the screen shown now. Then `dialog`
    // is deleted, one line is logged (with `title`, when given) and the answer is null; `onClosed` does not
    // run. An open dialog speaks for that screen too.
    DialogOverlay* openDialogFor(const QWidget* from, QWidget* dialog, bool closeOnOutsideTap,
                                 std::function<void()> onClosed = {}, const QString& title = {}) override;
    // Opens a dialog that only its own actions close (through closeDialog): neither a tap outside nor
    // closeAllDialogs, so neither a new screen nor resetTo, takes it away. For a dialog past which the
    // program cannot go on.
    DialogOverlay* openLastingDialog(QWidget* dialog, std::function<void()> onClosed = {}) override;
    // Closes the open dialog that holds `widgetInDialog` (the dialog itself or any widget inside it).
    // False when it is not in an open dialog.
    bool closeDialog(const QWidget* widgetInDialog) override;
    // What is asked for from inside `windowOfItsOwn` speaks for the screen `from` speaks for (AskingScreen).
    void speakForScreenOf(const QWidget* from, QWidget* windowOfItsOwn) const override;
    // Closes every open dialog but the lasting ones.
    void closeAllDialogs();
    int openDialogCount() const;
    QWidget* topDialog() const;
    // The open dialogs, the top one last.
    QList<QPointer<QWidget>> openDialogs() const;

    // What a screen must show at once (a scan's verdict) comes out from under `dialogs`: each one still open
    // gives way. A notice that must stay (DialogFrameWidget::mustStay, and a lasting dialog) steps aside and
    // comes back once `aside` has passed without another giving way; every other one closes, as a tap outside
    // it would. A dialog set aside counts as none until it is back.
    void giveWay(const QList<QPointer<QWidget>>& dialogs, std::chrono::milliseconds aside);

    // Whether the screen holding `widget` is the current screen with no dialog over it.
    bool isOnTop(const QWidget* widget) const;

signals:
    void routeShown(const QString& name);
    void dialogOpened(QWidget* dialog);
    void dialogClosed();

private:
    struct Entry {
        QPointer<QWidget> screen;
        QString name;
        // The screen's control that held the focus when a screen was pushed over it, and whether it showed
        // its mark: the focus goes back there when the screen above is popped.
        QPointer<QWidget> focus;
        bool focusMarked = false;
    };
    void show(QWidget* screen, const QString& name, bool replace);
    // The stack hands the focus to an incoming screen itself when none of its controls could take it yet (a
    // screen that builds its content as it shows): no control holds it, and no mark shows where the keys
    // go. Once the screen is laid out, its first stop takes it, with its mark, as Tab would have.
    void focusFirstStopOnArrival(QWidget* screen);
    const Route* findRoute(const QString& name) const;
    QWidget* buildUnguarded(const QString& name, const QVariantMap& arguments) const;
    // Builds and shows the route's screen, once its guard (if any) lets it.
    void open(const QString& name, const QVariantMap& arguments, bool replace);
    void forget(DialogOverlay* overlay);
    DialogOverlay* overlayOf(const QWidget* dialog) const;
    bool mustStay(const DialogOverlay& overlay) const;
    void bringBackWhatStepsAside();

    QWidget* _window;
    QStackedWidget* _stack;
    QList<Route> _routes;
    QString _fallbackName;
    QList<Entry> _entries;
    QList<QPointer<DialogOverlay>> _dialogs;
    QList<QPointer<DialogOverlay>> _lastingDialogs;
    std::unique_ptr<Timer> _asideTimer;
    WindowServices _services;
};

} // namespace quorvel
