#include "ui/common/check_password_dialog_widget.h"

#include "core/application/service/password_hash_verifier.h"
#include "core/application/service/scan_reader_manager.h"
#include "core/config/deployment_config.h"
#include "core/platform/log.h"
#include "core/platform/service_locator.h"
#include "ui/common/main_action_button_widget.h"
#include "ui/common/secondary_action_button_widget.h"
#include "ui/common/snack_bar.h"
#include "ui/common/svg_icon.h"
#include "ui/common/ui_pause.h"
#include "ui/l10n/s.h"
#include "ui/shell/navigator.h"
#include "ui/theme/custom_theme.h"

#include <QEvent>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <chrono>

namespace quorvel {

namespace {

constexpr int kEyeIconSize = 24;
constexpr std::chrono::seconds kIncorrectPasswordDuration{4};

// Callers may build the dialog before it has a place in the window: the current messages then.
S passwordDialogMessages(const QObject* position) {
    return S::maybeOf(position).value_or(S{});
}

// The field with its label, and the eye button inside the field's right end.
QWidget* buildPasswordContent(const S& s) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("passwordContent"));
    auto* label = new QLabel(s.password(), content);
    label->setObjectName(QStringLiteral("passwordLabel"));
    label->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(CustomTheme::hintGrey.name()));

    auto* field = new QLineEdit(content);
    field->setObjectName(QStringLiteral("passwordField"));
    field->setEchoMode(QLineEdit::Password);
    field->setInputMethodHints(Qt::ImhDialableCharactersOnly | Qt::ImhSensitiveData |
                               Qt::ImhNoPredictiveText);
    field->setMinimumHeight(48);
    field->setTextMargins(0, 0, kEyeIconSize + 8, 0);

    auto* eye = new QToolButton(field);
    eye->setObjectName(QStringLiteral("visibilityButton"));
    eye->setCursor(Qt::ArrowCursor);
    eye->setFocusPolicy(Qt::NoFocus);
    eye->setAutoRaise(true);
    eye->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    eye->setIconSize(QSize(kEyeIconSize, kEyeIconSize));

    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(label);
    layout->addWidget(field);
    return content;
}

// Keeps the eye button at the right end of the field as the field changes size.
class PasswordEyePlacer : public QObject {
public:
    PasswordEyePlacer(QLineEdit* field, QToolButton* eye) : QObject(field), _field(field), _eye(eye) {
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _field && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
            const int side = kEyeIconSize + 8;
            _eye->setGeometry(_field->width() - side - 4, (_field->height() - side) / 2, side, side);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QLineEdit* _field;
    QToolButton* _eye;
};

} // namespace

CheckPasswordDialogWidget::CheckPasswordDialogWidget(std::function<void()> onSuccess, PasswordLevel level,
                                                     QWidget* parent)
    : DialogFrameWidget(
          {new SecondaryActionButtonWidget(passwordDialogMessages(parent).cancel(), [this] { _closeSelf(); }),
           new MainActionButtonWidget(passwordDialogMessages(parent).ok(), [this] { _onTapOk(); })},
          passwordDialogMessages(parent).security(), buildPasswordContent(passwordDialogMessages(parent)),
          Tone::info, parent),
      _onSuccess(std::move(onSuccess)), _level(level) {
    setObjectName(QStringLiteral("checkPasswordDialog"));
    _field = content()->findChild<QLineEdit*>(QStringLiteral("passwordField"));
    _visibilityButton = content()->findChild<QToolButton*>(QStringLiteral("visibilityButton"));
    new PasswordEyePlacer(_field, _visibilityButton);
    _setTextVisible(false);
    connect(_visibilityButton, &QToolButton::clicked, this, [this] { _setTextVisible(!_visible); });
    connect(_field, &QLineEdit::returnPressed, this, [this] { _onTapOk(); });
    _initBarcodeReader();
}

void CheckPasswordDialogWidget::_initBarcodeReader() {
    if (_subscribed)
        return;
    log::i("CheckPasswordDialog Init Barcode Reader");
    const auto reader = ServiceLocator::instance().get<ScanReaderManager>();
    _subscribed = true;
    // The connections end with this dialog, or earlier when it closes.
    _readerConnections = {
        connect(reader.get(), &ScanReaderManager::barcodeRead, this,
                [this](const QString& text) { _onBarcodeRead(text); }),
        connect(reader.get(), &ScanReaderManager::streamError, this,
                [](const QString& error) {
                    log::e("CheckPasswordDialog - ScanReaderManager stream error", error.toStdString());
                }),
        connect(reader.get(), &ScanReaderManager::streamDone, this,
                [] { log::i("CheckPasswordDialog - ScanReaderManager stream done"); }),
    };
}

void CheckPasswordDialogWidget::showEvent(QShowEvent* event) {
    DialogFrameWidget::showEvent(event);
    if (_focusGiven)
        return;
    _focusGiven = true;
    // After the first frame, so that the buttons and the overlay have placed their focus already.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isVisible())
                _field->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

void CheckPasswordDialogWidget::hideEvent(QHideEvent* event) {
    // Hidden by the program (not by a minimised window): the dialog has closed, however it closed.
    if (!event->spontaneous()) {
        for (const QMetaObject::Connection& connection : std::as_const(_readerConnections))
            disconnect(connection);
        _readerConnections.clear();
        _field->clearFocus();
    }
    DialogFrameWidget::hideEvent(event);
}

void CheckPasswordDialogWidget::_setTextVisible(bool visible) {
    _visible = visible;
    _field->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
    _visibilityButton->setIcon(
        QIcon(svg_icon::pixmap(visible ? QStringLiteral("assets/icones/visibility.svg")
                                       : QStringLiteral("assets/icones/visibility_off.svg"),
                               kEyeIconSize, CustomTheme::teal, devicePixelRatioF())));
}

void CheckPasswordDialogWidget::_closeSelf() {
    if (Navigator* navigator = Navigator::of(this))
        navigator->closeDialog(this);
}

void CheckPasswordDialogWidget::_onBarcodeRead(const QString& text) {
    _field->setText(text);
    _onTapOk();
}

QCoro::Task<bool> CheckPasswordDialogWidget::_matches(std::string text) const {
    std::shared_ptr<PasswordHashVerifier> verifier;
    std::string hash;
    try {
        // Read at each check: the level alone chooses the hash, the other level's is never tried.
        const auto config = ServiceLocator::instance().get<DeploymentConfig>();
        hash = _level == PasswordLevel::classic ? config->classicPasswordHash : config->advancedPasswordHash;
        verifier = ServiceLocator::instance().get<PasswordHashVerifier>();
    } catch (const std::exception& error) {
        log::e("CheckPasswordDialog - password check unavailable", error.what());
        co_return false;
    }
    // A bcrypt check costs tens of milliseconds: off the UI thread.
    auto job = QtConcurrent::run([verifier = std::move(verifier), text = std::move(text),
                                  hash = std::move(hash)] { return verifier->verify(text, hash); });
    co_return co_await job;
}

QCoro::Task<> CheckPasswordDialogWidget::_onTapOk() {
    // Enter, OK and the reader may all confirm; one check at a time.
    if (_checking)
        co_return;
    _checking = true;
    QPointer<CheckPasswordDialogWidget> self(this);
    auto check = _matches(_field->text().toStdString());
    const bool matches = co_await check;
    if (!self)
        co_return;
    _checking = false;
    Navigator* navigator = Navigator::of(this);
    // Closed meanwhile (Cancel, a tap outside): the agent gave up, nothing follows.
    if (!navigator || !navigator->closeDialog(this))
        co_return;
    if (matches) {
        pauseWithoutEvents(std::chrono::milliseconds(100));
        const auto onSuccess = _onSuccess;
        if (onSuccess)
            onSuccess();
    } else {
        _showIncorrectPasswordSnackBar(navigator->window());
    }
}

void CheckPasswordDialogWidget::_showIncorrectPasswordSnackBar(QWidget* window) {
    SnackBar::showOn(window, passwordDialogMessages(window).incorrectPassword(), CustomTheme::orange,
                     kIncorrectPasswordDuration);
}

} // namespace quorvel
