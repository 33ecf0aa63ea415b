#pragma once

#include <QPointer>
#include <QWidget>

namespace quorvel {

class Navigator;

// The screen a dialog is asked for from, and where it stands in the navigator's stack: a load that ends
// after its screen was left must not open its dialog over the next one. A dialog of the kit and a bottom
// sheet carry the screen they were opened for, so what is asked for from inside them speaks for that
// screen too.
class AskingScreen {
public:
    enum class Standing {
        // Asked for by no screen: the window itself, a dialog the navigator opened on its own.
        none,
        current,
        // Under a screen pushed over it.
        covered,
        // Replaced, popped, reset away or deleted.
        left,
    };

    // The screen `from` speaks for in `navigator`'s window.
    static AskingScreen of(const Navigator& navigator, const QWidget* from);

    Standing standing() const;
    // Whether a dialog it asks for may open now: asked for by no screen, or by the current one.
    bool mayOpenDialog() const;
    // What `standing` means, for the log.
    const char* why() const;

    // From now on, what is asked for from inside `dialogOrSheet` speaks for this screen.
    void tie(QWidget* dialogOrSheet) const;

private:
    AskingScreen(const Navigator& navigator, bool tied, QWidget* screen)
        : _navigator(&navigator), _tied(tied), _screen(screen) {}

    const Navigator* _navigator;
    bool _tied;
    QPointer<QWidget> _screen;
};

} // namespace quorvel
