/*
 * Draws the agent card and lets a stored user rename the agent. The card starts as unconnected; a
 * check begun in the constructor later sets _userStored and calls rebuild(), which derives the
 * text, font, cursor and button visibility from that flag. Mouse, keyboard and modify button each
 * test the same flag before opening the dialog, whose answer passes through _onInputText() to the
 * settings and back to the label.
 */
#include "ui/shell/menu_agent_widget.h"

#include "core/application/persistence/settings_manager.h"
#include "core/domain/repository/repository_interfaces.h"
#include "ui/common/keyboard_activation.h"
#include "ui/common/message_dialog.h"
#include "ui/common/plain_label.h"
#include "ui/common/svg_icon.h"
#include "ui/l10n/localization.h"
#include "ui/shell/menu_card_icon_button.h"
#include "ui/shell/stored_user_check.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

#include <utility>

namespace quorvel {

MenuAgentWidget::MenuAgentWidget(std::shared_ptr<SettingsManager> settings,
                                 std::shared_ptr<UserRepositoryInterface> signedInUser, QWidget* parent)
    : QFrame(parent), _settings(std::move(settings)), _signedInUser(std::move(signedInUser)),
      _icon(new PlainLabel(this)), _text(new PlainLabel(this)),
      _modify(new MenuCardIconButton(QStringLiteral("assets/icones/modify.svg"), [this] {
          if (_userStored) {
              _showTextInputDialog();
          }
      })) {
    setObjectName(QStringLiteral("menuAgent"));
    // The selector names this object because QLabel is itself a QFrame: a bare QFrame rule would
    // also draw a border around the icon and the text.
    setStyleSheet(
        QStringLiteral("QFrame#menuAgent { background: white; border: 1px solid %1; border-radius: 10px; }")
            .arg(CustomTheme::border.name()));
    _icon->setObjectName(QStringLiteral("menuAgentIcon"));
    _icon->setPixmap(svg_icon::pixmap(QStringLiteral("assets/icones/agent.svg"), 28, CustomTheme::textDark,
                                      devicePixelRatioF()));
    _text->setObjectName(QStringLiteral("menuAgentName"));
    _modify->setObjectName(QStringLiteral("menuAgentModify"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 10, 10);
    row->setSpacing(14);
    row->addWidget(_icon);
    row->addWidget(_text, 1);
    // The button was created without a parent; adding it to the row makes this card its owner.
    row->addWidget(_modify);
    setMinimumHeight(64);

    rebuild();
    // The task object goes out of scope when the constructor ends, but a QCoro task runs on
    // without it, so the check can still finish.
    auto check = _checkUserConnection();
    keyboard_activation::enable(*this, [this] {
        if (_userStored)
            _showTextInputDialog();
    });
}

MenuAgentWidget::~MenuAgentWidget() = default;

QCoro::Task<> MenuAgentWidget::_checkUserConnection() {
    QPointer<MenuAgentWidget> self(this);
    auto read = readIsUserStored(_signedInUser, "MenuAgentWidget");
    const std::optional<bool> stored = co_await read;
    // The card can be destroyed during the wait, so its members may be touched only while self is
    // set.
    if (!self) {
        co_return;
    }
    // An empty result counts like false and leaves the card unconnected.
    _userStored = stored.value_or(false);
    rebuild();
}

void MenuAgentWidget::rebuild() {
    QFont font = _text->font();
    font.setPixelSize(18);
    QPalette palette = _text->palette();
    if (_userStored) {
        // The settings are read at the first rebuild with a stored user; until then agentName()
        // returns an empty string.
        if (!_agentNameRead) {
            _agentName = QString::fromStdString(_settings->getAgent());
            _agentNameRead = true;
        }
        _text->setText(_agentName);
        font.setBold(true);
        font.setItalic(false);
        palette.setColor(QPalette::WindowText, CustomTheme::textDark);
    } else {
        const S s = S::of(this);
        _text->setText(s.unconnected() + QStringLiteral(" - ") + s.connect());
        font.setBold(false);
        font.setItalic(true);
        palette.setColor(QPalette::WindowText, CustomTheme::hintGrey);
    }
    _text->setFont(font);
    _text->setPalette(palette);
    _modify->setVisible(_userStored);
    setCursor(_userStored ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void MenuAgentWidget::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the card and released outside it is not a tap.
    if (_userStored && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        _showTextInputDialog();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void MenuAgentWidget::_showTextInputDialog() {
    const S s = S::of(this);
    QPointer<MenuAgentWidget> self(this);
    askText(this, s.agentName(), s.agentName(), s.settingsDefaultAgent(), _agentName,
            [self](const QString& text) {
                if (self) {
                    self->_onInputText(text);
                }
            });
}

void MenuAgentWidget::_onInputText(const QString& text) {
    _settings->setAgent(text.toStdString());
    // Reading the name back makes the card show what the settings return rather than assume it
    // equals the typed text.
    _agentName = QString::fromStdString(_settings->getAgent());
    _agentNameRead = true;
    rebuild();
}

} // namespace quorvel
