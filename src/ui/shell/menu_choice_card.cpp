/*
 * Runs the life of a card whose tile depends on a first read. setUp() shows a first tile through
 * rebuild() and queues read(), which has to end in markRead() to redraw the tile, report the
 * result and let taps through. From then on onTileTapped() leads to change(), directly or by way
 * of the password dialog.
 */
#include "ui/shell/menu_choice_card.h"

#include "core/application/persistence/settings_manager.h"
#include "ui/common/check_password_dialog_widget.h"
#include "ui/common/password_level.h"
#include "ui/common/tab_stops.h"
#include "ui/shell/menu_card_title.h"

#include <QPointer>
#include <QVBoxLayout>

#include <utility>

namespace quorvel {

MenuChoiceCard::MenuChoiceCard(std::shared_ptr<SettingsManager> settings,
                               std::function<void(bool found)> onRead, QWidget* parent)
    : QWidget(parent), _settings(std::move(settings)), _onRead(std::move(onRead)),
      _layout(new QVBoxLayout(this)) {
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(8);
}

MenuChoiceCard::~MenuChoiceCard() = default;

void MenuChoiceCard::setUp(const QString& title, const QString& titleObjectName) {
    _layout->addWidget(menuCardTitle(title, titleObjectName, this));
    // rebuild() is pure virtual in this class, so setUp() has to be called from the derived
    // constructor and not from this one's own.
    rebuild();
    QMetaObject::invokeMethod(
        this, [this] { auto reading = read(); }, Qt::QueuedConnection);
}

void MenuChoiceCard::showTile(QWidget* tile) {
    if (_tile != nullptr) {
        // Both tiles must exist while the tab place is handed over, so the old one is deleted
        // last. That delete is immediate: do not call this from within the old tile's own event
        // handling.
        takeTabPlace(*_tile, *tile);
        delete _layout->replaceWidget(_tile, tile); // the old layout item is ours
        delete _tile;
    } else {
        _layout->addWidget(tile);
    }
    _tile = tile;
}

void MenuChoiceCard::markRead(bool found) {
    _found = found;
    _read = true;
    rebuild();
    if (_onRead) {
        _onRead(_found);
    }
}

bool MenuChoiceCard::securityPopUpEnable() {
    // This tests whether the optional is filled, not its value: a setting of false is kept too,
    // and later changes of the setting are not seen by this card.
    if (!_securityPopUpEnable) {
        _securityPopUpEnable = _settings->getSecurityPopUpEnable();
    }
    return *_securityPopUpEnable;
}

void MenuChoiceCard::onTileTapped() {
    // Until the read has ended the card cannot tell whether the password is due.
    if (!_read) {
        return;
    }
    if (securityPopUpEnable() && _found) {
        QPointer<MenuChoiceCard> self(this);
        openPasswordDialog(this, PasswordLevel::classic, [self] {
            if (self) {
                self->change();
            }
        });
    } else {
        change();
    }
}

} // namespace quorvel
