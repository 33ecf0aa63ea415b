#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace quorvel {

struct WindowServices;

// What the dialog kit asks of the window it stands in: the window's services, and its dialogs opened and
// closed. The window's navigator is its dialog host, a child of the window; the kit reaches it through this
// alone, so that the ground of the screens does not lean on the frame built over it.
class DialogHost : public QObject {
    Q_OBJECT
public:
    // The dialog host of the window that holds `widget`, or null.
    static DialogHost* of(const QWidget* widget);
    // The services of the window that holds `widget`; throws when it is in no window with a dialog host.
    static const WindowServices& servicesOf(const QWidget* widget);

    virtual const WindowServices& services() const = 0;
    virtual QWidget* window() const = 0;

    // Opens `dialog` over the window for the screen `from` speaks for, and gives it the focus; the host owns
    // it until it closes. A screen the agent left, or one another covers, opens nothing: `dialog` is deleted
    // and the answer is null. Else the answer is what holds the open dialog. `onClosed` runs once when it
    // closes, however it closes.
    virtual QWidget* openDialogFor(const QWidget* from, QWidget* dialog, bool closeOnOutsideTap,
                                   std::function<void()> onClosed = {}, const QString& title = {}) = 0;
    // Opens a dialog that only its own actions close (through closeDialog), past which the program cannot go
    // on; the answer is what holds it.
    virtual QWidget* openLastingDialog(QWidget* dialog, std::function<void()> onClosed = {}) = 0;
    // Closes the open dialog that holds `widgetInDialog`; false when it is not in an open dialog.
    virtual bool closeDialog(const QWidget* widgetInDialog) = 0;
    // From now on, what is asked for from inside `windowOfItsOwn` (a sheet) speaks for the screen `from`
    // speaks for.
    virtual void speakForScreenOf(const QWidget* from, QWidget* windowOfItsOwn) const = 0;

protected:
    explicit DialogHost(QObject* parent) : QObject(parent) {}
};

} // namespace quorvel
