/*
 * Runs the login form from typing or scanning to the next route. Text reaches the fields from the
 * keyboard or from the scan reader, and each change of login or password decides whether Connect
 * is enabled. A press on Connect or Enter starts _connect, a coroutine that waits for the server's
 * result and then changes the route or shows a message. The _loading flag spans that wait and bars
 * a second attempt. Ten taps on the hidden area lead instead, through the secret code dialog, to
 * the advanced settings.
 */
#include "ui/setup/login_widget.h"

#include "core/application/keyboard/key_run_reader.h"
#include "core/application/persistence/backup_trigger_interface.h"
#include "core/application/persistence/settings_manager.h"
#include "core/application/service/scan_reader_manager.h"
#include "core/config/deployment_config.h"
#include "core/platform/log.h"
#include "core/platform/package_info.h"
#include "ui/common/control_scroll_area.h"
#include "ui/common/editor_secret_code_dialog_widget.h"
#include "ui/common/keyboard_wedge_reader.h"
#include "ui/common/main_action_button_widget.h"
#include "ui/common/message_dialog.h"
#include "ui/common/plain_label.h"
#include "ui/common/responsive_layout.h"
#include "ui/common/screen_run_route.h"
#include "ui/common/svg_icon.h"
#include "ui/common/typed_keys.h"
#include "ui/l10n/s.h"
#include "ui/setup/initial_focus.h"
#include "ui/setup/login_connect_area.h"
#include "ui/setup/login_field_widget.h"
#include "ui/setup/login_hidden_area_widget.h"
#include "ui/shell/navigator.h"
#include "ui/shell/route_names.h"
#include "ui/theme/custom_theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <optional>

namespace quorvel {

namespace {

// A wider window leaves the column at this width, centred in the page.
constexpr int kLoginColumnMaxWidth = 600;
const QString kTutorialRoute = QString(RouteName::tutorial);
const QString kResumeRoute = QString(RouteName::downloadedTicketsResume);
const QString kAdvancedSettingsRoute = QString(RouteName::advancedSettings);

// Gives the message for a failed attempt. The caller handles connected and superseded before it
// comes here; they are listed so that the switch names them, and share the device error's text
// after it.
QString loginFailureText(const S& s, const LoginResult& result) {
    switch (result.outcome) {
    case LoginOutcome::refusedCredentials:
        return s.connectionLoginErrorMsg();
    case LoginOutcome::serverError:
        // The server's own answer follows the general message, after an empty line.
        return s.serverErrorMsg() + QStringLiteral("\n\n") + QString::fromStdString(result.answer);
    case LoginOutcome::connectionError:
        return s.connectionServerErrorMsg();
    case LoginOutcome::refusedUser:
        return s.connectionUserErrorMsg();
    case LoginOutcome::deviceError:
    case LoginOutcome::connected:
    case LoginOutcome::superseded:
        break;
    }
    return s.connectionDeviceErrorMsg();
}

} // namespace

LoginWidget::LoginWidget(Services services, QWidget* parent)
    : QWidget(parent), _services(std::move(services)) {
    setObjectName(QStringLiteral("loginWidget"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const S s = S::of(this);

    auto* scroll = newControlScrollArea(this);
    scroll->setObjectName(QStringLiteral("loginScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("loginPage"));
    scroll->setWidget(page);
    // The viewport and the page stay unfilled so that the screen's background shows through. This
    // must follow setWidget, which turns filling on for the page.
    scroll->viewport()->setAutoFillBackground(false);
    page->setAutoFillBackground(false);

    auto* column = new QWidget(page);
    column->setObjectName(QStringLiteral("loginColumn"));
    column->setMaximumWidth(kLoginColumnMaxWidth);
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(16, 16, 16, 16);
    pageLayout->addWidget(column);

    _logo = new PlainLabel(column);
    _logo->setObjectName(QStringLiteral("loginLogo"));
    _logo->setAlignment(Qt::AlignCenter);

    _loginField =
        new LoginFieldWidget({s.login() + " " + s.or_() + " " + s.email(), QStringLiteral("loginField"),
                              QStringLiteral("assets/icones/agent.svg"), false, Qt::ImhEmailCharactersOnly},
                             column);
    _passwordField =
        new LoginFieldWidget({s.password(), QStringLiteral("passwordField"), QString(), true}, column);
    _agentField =
        new LoginFieldWidget({s.agentName() + " (" + s.optional() + ")", QStringLiteral("agentField"),
                              QStringLiteral("assets/icones/badge.svg")},
                             column);
    _connectArea = new LoginConnectArea(s.connect(), column);
    _hiddenArea = new LoginHiddenAreaWidget(_services.timers, column);
    _versionLine = new PlainLabel(column);
    _versionLine->setObjectName(QStringLiteral("loginVersionLine"));
    _versionLine->setAlignment(Qt::AlignCenter);
    _versionLine->setWordWrap(true);
    _versionLine->setStyleSheet(
        QStringLiteral("color: %1; font-size: 12px;").arg(CustomTheme::hintGrey.name()));
    _versionLine->hide();

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    // This stretch and the one at the end share the spare height, so the form stands in the middle
    // of a tall window.
    layout->addStretch(1);
    layout->addWidget(_logo);
    layout->addSpacing(10);
    layout->addWidget(_loginField);
    layout->addWidget(_passwordField);
    layout->addWidget(_agentField);
    layout->addSpacing(10);
    layout->addWidget(_connectArea, 0, Qt::AlignHCenter);
    layout->addWidget(_hiddenArea, 0, Qt::AlignHCenter);
    layout->addWidget(_versionLine);
    layout->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    _initBarcodeReader();
    _loadAppInfo();
    // The agent name kept in the settings is offered again. It has no part in enabling Connect, so
    // its changes are not watched below.
    _agentField->edit()->setText(QString::fromStdString(_services.settings->getAgent(false)));
    for (LoginFieldWidget* field : {_loginField, _passwordField, _agentField})
        connect(field->edit(), &QLineEdit::returnPressed, this, &LoginWidget::_onAuthenticatePressed);
    connect(_loginField->edit(), &QLineEdit::textChanged, this,
            &LoginWidget::_checkActivateAuthenticateButton);
    connect(_passwordField->edit(), &QLineEdit::textChanged, this,
            &LoginWidget::_checkActivateAuthenticateButton);
    // The area's signal is used rather than the button's, because the area replaces its button
    // whenever the enabled flag changes.
    connect(_connectArea, &LoginConnectArea::pressed, this, &LoginWidget::_onAuthenticatePressed);
    connect(_hiddenArea, &LoginHiddenAreaWidget::secretCodeAsked, this,
            &LoginWidget::_showEditorSecretCodeDialog);
    // Tab goes from field to field, then to Connect; the password's eye comes after them all, so that no key
    // meant for the next field lands on it.
    if (QWidget* reveal = _passwordField->revealButton())
        QWidget::setTabOrder(_connectArea->button(), reveal);
    _applyLayoutSizes();

    try {
        // A backup that throws is only logged, and the login stays usable without it.
        _services.backups->triggerBackup();
    } catch (const std::exception& error) {
        log::e("Login screen - no automatic backup", error.what());
    }
}

LoginWidget::~LoginWidget() = default;

void LoginWidget::_initBarcodeReader() {
    log::i("Login screen Init Barcode Reader");
    // The connections end with this screen.
    connect(_services.scanReader.get(), &ScanReaderManager::barcodeRead, this, &LoginWidget::_onBarcodeRead);
    // Where each control of this screen, and of what opens over it, stands for the keyboard reader. A badge
    // a scanner types into a field of the form stays there, never sent, and the focus moves on. Every other
    // control (Connect, the password's eye, the bars' links, a message's button) takes no text: a password
    // or badge read there is dropped and only counted, never named. A field that says nothing is its own, as
    // on any screen; the lock and text dialogs are placed by the window before this route is asked.
    new ScreenRunRoute(
        [self =
             QPointer<LoginWidget>(this)](QWidget* target) -> std::optional<KeyboardWedgeReader::KeyPlace> {
            if (!self)
                return std::nullopt;
            // Three answers are possible: one of the form's three fields gets the loginField
            // place, another control that takes text gets no answer, and a control that takes none
            // gets loginControl.
            if (!self->_isFormField(target)) {
                if (takesTypedText(*target))
                    return std::nullopt;
                return KeyboardWedgeReader::KeyPlace{keyboard::Place::loginControl};
            }
            KeyboardWedgeReader::KeyPlace place{keyboard::Place::loginField};
            // This runs when the typed run ends, after the present call has returned. Screen and
            // field are therefore held by guarded pointers, since either may be gone by then.
            place.runEnded = [self, target = QPointer<QWidget>(target)](const keyboard::RunEnd& end) {
                if (self && end.outcome == keyboard::RunEnd::Outcome::badge)
                    self->_onBadgeTyped(target);
            };
            return place;
        },
        this);
    // The stream's error and end are only logged; the form can still be filled by hand.
    connect(_services.scanReader.get(), &ScanReaderManager::streamError, this, [](const QString& error) {
        log::e("Login screen - ScanReaderManager stream error", error.toStdString());
    });
    connect(_services.scanReader.get(), &ScanReaderManager::streamDone, this,
            [] { log::i("Login screen - ScanReaderManager stream done"); });
}

// Composes the version line. With version 1.2.0, build 34 and the labels Test and North, it reads
// "v1.2.0 (34) - Test - North".
void LoginWidget::_loadAppInfo() {
    const PackageInfo package = PackageInfo::fromApplication();
    std::string environment;
    std::string domain;
    // Naming the server is a convenience: if a lookup throws, the error is logged and the version
    // still shows. A host that is not found leaves its label empty.
    try {
        const EnvironmentConfig environments = _services.deployment->environmentConfig();
        const std::string host = _services.settings->getAccessControlApiHost();
        if (const auto found = environments.getEnvironmentByHost(host))
            environment = found->label;
        if (const auto found = environments.getDomainByHost(host))
            domain = found->label;
    } catch (const std::exception& error) {
        log::w("Login screen - the server environment cannot be named", error.what());
    }
    _versionText = QString::fromStdString(package.version);
    _buildText = QString::fromStdString(package.buildNumber);
    _environmentText = QString::fromStdString(environment + " - " + domain);
    _versionLine->setText(QStringLiteral("v") + _versionText + QStringLiteral(" (") + _buildText +
                          QStringLiteral(") - ") + _environmentText);
    // Without a version the whole line stays hidden, whatever the other parts hold.
    _versionLine->setVisible(!_versionText.isEmpty());
}

// Puts a read badge into the field that has the focus, replacing its text, and moves the focus on,
// so that reads in a row fill login, password and agent in turn. With the focus anywhere else the
// text is dropped.
void LoginWidget::_onBarcodeRead(const QString& text) {
    // The window's own focus widget is asked for, which is known even while the window is not the
    // active one.
    QWidget* focused = window() ? window()->focusWidget() : nullptr;
    if (focused == _loginField->edit()) {
        _loginField->edit()->setText(text);
        _passwordField->edit()->setFocus();
    } else if (focused == _passwordField->edit()) {
        _passwordField->edit()->setText(text);
        _agentField->edit()->setFocus();
    } else if (focused == _agentField->edit()) {
        _agentField->edit()->setText(text);
        // After the last field no field keeps the focus, so a further read does not overwrite the
        // agent name.
        _agentField->edit()->clearFocus();
    }
}

bool LoginWidget::_isFormField(const QWidget* widget) const {
    return widget == _loginField->edit() || widget == _passwordField->edit() || widget == _agentField->edit();
}

// The scanner's keys have already put the text in the field, so only the focus moves here. A field
// destroyed meanwhile arrives as null and matches none.
void LoginWidget::_onBadgeTyped(QWidget* field) {
    // As for a badge the reader read: on to the next field; the agent-name field keeps the focus, so that
    // Enter sends the form from there.
    if (field == _loginField->edit()) {
        _passwordField->edit()->setFocus();
    } else if (field == _passwordField->edit()) {
        _agentField->edit()->setFocus();
    }
}

// Works out again whether Connect may be pressed. A login of spaces alone counts as empty, while a
// password of one space is enough, because spaces can belong to a password.
void LoginWidget::_checkActivateAuthenticateButton() {
    _connectEnabled =
        !_loginField->edit()->text().trimmed().isEmpty() && !_passwordField->edit()->text().isEmpty();
    // Typing during a connection cannot enable the button; _setLoading(false) comes back here and
    // enables it if the fields allow.
    _connectArea->setConnectEnabled(_connectEnabled && !_loading);
}

void LoginWidget::_onAuthenticatePressed() {
    // One connection at a time: a second Enter would register a second device.
    if (_loading)
        return;
    // The coroutine runs at once up to its first wait, so _loading is already set when this
    // returns, and the next Enter is stopped above. Dropping the task does not cancel it.
    auto connecting = _connect();
}

QCoro::Task<> LoginWidget::_connect() {
    // The form can be destroyed during the wait, so after it self must be checked before any
    // member is touched.
    QPointer<LoginWidget> self(this);
    QWidget* focused = window() ? window()->focusWidget() : nullptr;
    // Remembered before the ring takes the button's place, which can move the focus. Where the
    // focus was on neither password nor agent, for example on Connect, the login field is chosen.
    _focusBeforeConnect = focused == _passwordField->edit() || focused == _agentField->edit()
                              ? focused
                              : static_cast<QWidget*>(_loginField->edit());
    _setLoading(true);
    // The coroutine holds the connection, which keeps it alive for as long as the wait lasts.
    auto connection = std::make_shared<LoginConnection>(_services.connection);
    auto running = connection->run(_loginField->edit()->text().toStdString(),
                                   _passwordField->edit()->text().toStdString(),
                                   _agentField->edit()->text().toStdString());
    const LoginResult result = co_await std::move(running);
    if (!self)
        co_return;
    if (result.outcome == LoginOutcome::connected) {
        // The agent the server logged out finds the setup as it was, scanning one step away; any other
        // connection is a new one, whose zone choice offers what is kept.
        const bool resumes = result.resumesKeptConfiguration;
        // Set before the route changes, so that the next screen finds it. A resumed setup stores
        // false and opens the resume route; a new connection stores true and opens the tutorial.
        _services.settings->setIsUserNewConnection(!resumes);
        if (Navigator* navigator = Navigator::of(this)) {
            navigator->replaceWith(resumes ? kResumeRoute : kTutorialRoute);
            // Loading is left on here: the screen is being replaced, and its form must not start
            // another connection meanwhile.
            co_return;
        }
    } else if (result.outcome != LoginOutcome::superseded) {
        const S s = S::of(this);
        // A superseded attempt does not come here and ends without a message.
        _showErrorDialog(s.warningTitle(), loginFailureText(s, result));
    }
    // Reached after a failure, after a superseded attempt, or when no navigator was found: the
    // button replaces the ring and the form can be sent again.
    _setLoading(false);
}

// The order matters: the flag comes first because the check at the end reads it, and the ring is
// shown before that check rebuilds the button, which then stays behind it.
void LoginWidget::_setLoading(bool loading) {
    _loading = loading;
    _connectArea->setLoading(loading);
    _checkActivateAuthenticateButton();
}

void LoginWidget::_showErrorDialog(const QString& title, const QString& text) {
    // Without a navigator above this widget no message is shown, and the caller goes on to end the
    // loading state.
    if (!Navigator::of(this))
        return;
    // The agent corrects the form where they left it.
    QPointer<LoginWidget> self(this);
    showMessage(this, title, text,
                {{S::of(this).ok(), MessageButtonStyle::main, {}, QStringLiteral("loginErrorOk")}},
                {.objectName = QStringLiteral("loginErrorDialog"),
                 .textObjectName = QStringLiteral("loginErrorText"),
                 .onClosed = [self] {
                     // The dialog can close after the form is gone, hence the check of self before
                     // the remembered field.
                     if (self && self->_focusBeforeConnect)
                         self->_focusBeforeConnect->setFocus(Qt::OtherFocusReason);
                 }});
}

void LoginWidget::_showEditorSecretCodeDialog() {
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        return;
    QPointer<LoginWidget> self(this);
    // The dialog reports a valid code through this callback, which does nothing once the form is
    // gone.
    auto* dialog = new EditorSecretCodeDialogWidget([self] {
        if (self)
            self->_onValidSecretCode();
    });
    navigator->openDialog(dialog, false);
}

void LoginWidget::_onValidSecretCode() {
    if (Navigator* navigator = Navigator::of(this))
        navigator->push(kAdvancedSettingsRoute);
}

// Fits both logos to the layout: 50 and 30 on mobile, 60 and 40 otherwise. It runs on
// construction, on each resize and on each show, so the main logo is drawn again only when its
// height changes, and the hidden area makes the same check for its own.
void LoginWidget::_applyLayoutSizes() {
    const bool mobile = ResponsiveLayout::isMobile(this);
    const int logoHeight = mobile ? 50 : 60;
    if (logoHeight != _logoHeight) {
        _logoHeight = logoHeight;
        _logo->setPixmap(svg_icon::pixmap(QStringLiteral("assets/logos/logo_quorvel.svg"), logoHeight,
                                          CustomTheme::teal, devicePixelRatioF()));
    }
    _hiddenArea->setLogoHeight(mobile ? 30 : 40);
}

void LoginWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _applyLayoutSizes();
}

void LoginWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The layout is judged again here, since the window around the form may differ from the one at
    // construction.
    _applyLayoutSizes();
    // Given once shown: the frame moves the content into its layout, which drops an earlier focus.
    if (!_initialFocusGiven) {
        // Only the first show gives the focus; when the screen is shown again, this leaves the
        // focus alone.
        _initialFocusGiven = true;
        giveInitialFocus(_loginField->edit());
    }
}

} // namespace quorvel
