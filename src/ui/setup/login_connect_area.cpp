/*
 * Keeps two pages of one fixed size in a stack, a ring and a button, and shows one of them by the
 * loading flag. setLoading only switches pages, while setConnectEnabled replaces the button
 * through buildButton. Both may run inside the press that the button itself reported, so the old
 * button must outlive the change.
 */
#include "ui/setup/login_connect_area.h"

#include "ui/common/main_action_button_widget.h"
#include "ui/common/tab_stops.h"
#include "ui/shell/circular_progress_indicator.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QStackedLayout>

namespace quorvel {

namespace {

constexpr QSize kConnectButtonSize{300, 70};

} // namespace

LoginConnectArea::LoginConnectArea(const QString& label, QWidget* parent)
    : QWidget(parent), _label(label), _stack(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("connectArea"));
    setFixedSize(kConnectButtonSize);

    _progress = new QWidget(this);
    auto* ring = new CircularProgressIndicator(CustomTheme::teal, CustomTheme::background, 4, _progress);
    ring->setObjectName(QStringLiteral("connectProgress"));
    auto* centre = new QHBoxLayout(_progress);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(ring, 0, Qt::AlignCenter);
    _stack->addWidget(_progress);
    buildButton();
}

void LoginConnectArea::buildButton() {
    // The button's look follows its enabled flag, fixed when it is made: a change makes a new one, in the
    // old one's place in the Tab chain.
    const bool hadFocus = _button && _button->hasFocus();
    // The old button is kept until the new one exists, because its place in the Tab chain is read
    // from it.
    QPointer<MainActionButtonWidget> old = _button;
    _button = new MainActionButtonWidget(
        _label, [this] { emit pressed(); }, _enabled, false, this);
    _button->setObjectName(QStringLiteral("connectButton"));
    _button->setFixedSize(kConnectButtonSize);
    _stack->addWidget(_button);
    if (old) {
        takeTabPlace(*old, *_button);
        _stack->removeWidget(old);
        // deleteLater leaves the old button among the children for a while; without its name, a
        // search for connectButton finds the new one alone.
        old->setObjectName(QString());
        old->hide();
        // The deletion waits for the event loop because this can run inside the old button's own
        // callback: pressed starts a connection, which disables the button.
        old->deleteLater();
    }
    // While the ring shows, a rebuilt button stays behind it until setLoading(false) brings it
    // forward.
    if (!_loading)
        _stack->setCurrentWidget(_button);
    if (hadFocus)
        _button->setFocus();
}

void LoginConnectArea::setConnectEnabled(bool enabled) {
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    buildButton();
}

void LoginConnectArea::setLoading(bool loading) {
    _loading = loading;
    _stack->setCurrentWidget(loading ? _progress : static_cast<QWidget*>(_button));
}

} // namespace quorvel
