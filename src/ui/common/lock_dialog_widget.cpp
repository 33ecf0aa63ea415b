/*
 * Builds a password prompt on top of TextEntryDialogWidget and checks the typed text against a
 * hash taken from the window's deployment configuration. The constructor lays out the field with
 * its eye button and starts with the text hidden. accepts() collects the hash and the verifier
 * first, then leaves the slow comparison to a worker pool and hands back its result; onAccepted()
 * and onRefused() carry out the two outcomes.
 */
#include "ui/common/lock_dialog_widget.h"

#include "core/application/service/password_hash_verifier.h"
#include "core/config/deployment_config.h"
#include "core/platform/log.h"
#include "core/platform/work_pools.h"
#include "ui/common/dialog_host.h"
#include "ui/common/plain_label.h"
#include "ui/common/snack_bar.h"
#include "ui/common/svg_icon.h"
#include "ui/common/window_services.h"
#include "ui/theme/custom_theme.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <chrono>
#include <stdexcept>

namespace quorvel {

namespace {

constexpr int kLockEyeIconSize = 24;
constexpr std::chrono::seconds kLockRefusalDuration{4};

// The field with its label, and the eye button inside the field's right end.
QWidget* buildLockContent(const QString& fieldLabel, const QString& fieldName, Qt::InputMethodHints keypad) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("passwordContent"));
    auto* label = new PlainLabel(fieldLabel, content);
    label->setObjectName(QStringLiteral("passwordLabel"));
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(CustomTheme::hintGrey.name()));

    auto* field = new QLineEdit(content);
    field->setObjectName(fieldName);
    field->setEchoMode(QLineEdit::Password);
    // The lock's own keypad hint is joined by two that ask an on-screen keyboard not to store the
    // text or suggest words. They still count while the eye shows the text, when the echo mode no
    // longer marks it as a password.
    field->setInputMethodHints(keypad | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    field->setMinimumHeight(48);
    // Reserves 24 + 8 = 32 px at the right, the same width LockEyePlacer gives the button; change
    // the two together.
    field->setTextMargins(0, 0, kLockEyeIconSize + 8, 0);

    auto* eye = new QToolButton(field);
    eye->setObjectName(QStringLiteral("visibilityButton"));
    eye->setCursor(Qt::ArrowCursor);
    // A stop of its own, right after the field, worked by Enter or Space: the keyboard alone can show what
    // was typed.
    eye->setFocusPolicy(Qt::TabFocus);
    eye->setAutoRaise(true);
    eye->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    eye->setIconSize(QSize(kLockEyeIconSize, kLockEyeIconSize));

    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(label);
    layout->addWidget(field);
    return content;
}

// Keeps the eye button at the right end of the field as the field changes size.
class LockEyePlacer : public QObject {
public:
    LockEyePlacer(QLineEdit* field, QToolButton* eye) : QObject(field), _field(field), _eye(eye) {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _field && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
            const int side = kLockEyeIconSize + 8;
            // In a field of 300 by 48 the side is 32, so the button sits at x = 300 - 32 - 4 = 264
            // and y = (48 - 32) / 2 = 8.
            _eye->setGeometry(_field->width() - side - 4, (_field->height() - side) / 2, side, side);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit* _field;
    QToolButton* _eye;
};

} // namespace

LockDialogWidget::LockDialogWidget(std::function<void()> onSuccess, const Lock& lock, QWidget* parent)
    : TextEntryDialogWidget(messagesAt(parent).security(),
                            buildLockContent(lock.fieldLabel, lock.fieldName, lock.keypad), lock.logName,
                            Look{}, parent),
      _onSuccess(std::move(onSuccess)), _hashOf(lock.hashOf), _refusal(lock.refusal) {
    // buildLockContent() returns only the content, so the button is found again by its object
    // name. The name must match in both places, and this must come before _setTextVisible(), which
    // uses the pointer.
    _visibilityButton = content()->findChild<QToolButton*>(QStringLiteral("visibilityButton"));
    new LockEyePlacer(field(), _visibilityButton);
    _setTextVisible(false);
    connect(_visibilityButton, &QToolButton::clicked, this, [this] { _setTextVisible(!_visible); });
}

void LockDialogWidget::_setTextVisible(bool visible) {
    _visible = visible;
    field()->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
    _visibilityButton->setIcon(
        QIcon(svg_icon::pixmap(visible ? QStringLiteral("assets/icones/visibility.svg")
                                       : QStringLiteral("assets/icones/visibility_off.svg"),
                               kLockEyeIconSize, CustomTheme::teal, devicePixelRatioF())));
}

QCoro::Task<bool> LockDialogWidget::accepts(QString typed) {
    std::shared_ptr<PasswordHashVerifier> verifier;
    std::string hash;
    try {
        // Read at each check; neither the hash nor the text ever reaches a log line.
        const WindowServices& services = DialogHost::servicesOf(this);
        if (!services.deployment || !services.passwordVerifier)
            throw std::runtime_error("no deployment configuration or password check in this window");
        hash = _hashOf(*services.deployment);
        verifier = services.passwordVerifier;
    } catch (const std::exception& error) {
        log::e((logName() + QStringLiteral(" - check unavailable")).toStdString(), error.what());
        // A lookup that throws counts as a refusal, just like a wrong password, so the lock stays
        // shut when the check cannot be made.
        co_return false;
    }
    // A bcrypt check costs tens of milliseconds: off the UI thread, and off the pool the window paints with.
    auto job = QtConcurrent::run(&work_pools::passwordChecks(),
                                 [verifier = std::move(verifier), text = typed.toStdString(),
                                  hash = std::move(hash)] { return verifier->verify(text, hash); });
    // The coroutine waits here without blocking the UI thread. The job holds its own text and hash
    // and a share of the verifier, and nothing of the dialog is read after the wait.
    co_return co_await job;
}

void LockDialogWidget::onAccepted(const QString&) {
    // A copy, because the action may destroy this dialog and the stored function with it while it
    // is still running.
    const auto onSuccess = _onSuccess;
    if (onSuccess)
        onSuccess();
}

void LockDialogWidget::onRefused(QWidget* window) {
    // Shown on the window passed in, as the dialog itself closes on a refusal.
    SnackBar::showOn(window, _refusal, CustomTheme::orange, kLockRefusalDuration);
}

} // namespace quorvel
