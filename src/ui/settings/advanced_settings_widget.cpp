/*
 * Runs the advanced settings page: a frame with three tabs whose rows are built afresh at each
 * change of tab, choice or reset. Choices of environment and domain are held in _configuration and
 * applied only by "Validate", which asks for confirmation, awaits the change of domain and then
 * goes to the login screen. Log rows write to the settings directly. The dialogs and the awaited
 * steps can outlast the page, so the code that runs after them checks a QPointer first.
 */
#include "ui/settings/advanced_settings_widget.h"

#include "core/application/persistence/backup_manager_interface.h"
#include "core/application/persistence/backup_trigger_interface.h"
#include "core/application/persistence/settings_manager.h"
#include "core/config/deployment_config.h"
#include "ui/common/action_button_widget.h"
#include "ui/common/dialog_closing.h"
#include "ui/common/message_dialog.h"
#include "ui/common/plain_label.h"
#include "ui/common/snack_bar.h"
#include "ui/l10n/localization.h"
#include "ui/settings/advanced_logs_rows.h"
#include "ui/settings/setting_card.h"
#include "ui/settings/setting_enum_widget.h"
#include "ui/settings/setting_row_texts.h"
#include "ui/settings/setting_section_widget.h"
#include "ui/settings/settings_backup_widget.h"
#include "ui/settings/settings_page_frame.h"
#include "ui/shell/navigator.h"
#include "ui/shell/route_names.h"
#include "ui/theme/custom_theme.h"

#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

const QString kLoginRoute = QString(RouteName::login);
const QString kLogsViewerRoute = QString(RouteName::logsViewer);

// Escape closes an open dialog of the page the way a tap outside it does; the dialog's buttons leave the key
// to it.
class DialogEscapeCloser final : public QObject {
public:
    // The closer is a child of the dialog it watches, so it is deleted with it and its plain
    // pointer needs no guard.
    explicit DialogEscapeCloser(QWidget* dialog) : QObject(dialog), _dialog(dialog) {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _dialog && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // The dialog is closed through its navigator, not directly. The key counts as handled
            // even when no navigator is found, so Escape does not travel on to the page behind.
            if (Navigator* navigator = Navigator::of(_dialog))
                navigator->closeDialog(_dialog);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* _dialog;
};

void closeDialogOnEscape(QWidget* dialog) {
    // Not kept by the caller: the dialog given to the constructor becomes the parent and owns the
    // object.
    new DialogEscapeCloser(dialog);
}

// The read-only card of an environment with a single domain.
QWidget* singleDomainCard(const QString& title, const QString& label) {
    auto* card = new SettingCard(false);
    card->setObjectName(QStringLiteral("domainCard"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(setting_row_texts::title(title, 15, card));
    auto* value = new PlainLabel(label, card);
    value->setObjectName(QStringLiteral("domainCardLabel"));
    value->setStyleSheet(QStringLiteral("color: #0F999A; font-size: 16px; font-weight: 500;"));
    layout->addWidget(value);
    return card;
}

// Keeps the order of the items, so the index a row reports can be passed straight back to
// _configuration.
QStringList advancedLabelsOf(const auto& items) {
    QStringList labels;
    for (const auto& item : items)
        labels << QString::fromStdString(item.label);
    return labels;
}

} // namespace

// _settings is read from _services, and _configuration from both, so the class must declare the
// three members in that order: C++ initialises members by declaration, not by this list. The
// deployment and the settings are dereferenced here and must not be null.
AdvancedSettingsWidget::AdvancedSettingsWidget(Services services, QWidget* parent)
    : QWidget(parent), _services(std::move(services)), _settings(_services.domainChange.settings),
      _configuration(_initializeEnvironmentAndDomain(*_services.deployment, *_settings)) {
    setObjectName(QStringLiteral("advancedSettingsWidget"));
    // The frame centres what does not ask for room; the page takes the whole place.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const S s = S::of(this);
    // The frame knows the tabs by plain integers: each is the value of an AdvancedSettingsTab, and
    // the callback casts it back. The tab's number, not its position in this list, decides which
    // rows are shown.
    _frame = new SettingsPageFrame(
        s.userAccessRoleAdvancedSettings(),
        {{int(AdvancedSettingsTab::connectionSection), s.settingsSectionConnection(),
          QStringLiteral("advancedTabConnection")},
         {int(AdvancedSettingsTab::logs), s.settingsSectionLogs(), QStringLiteral("advancedTabLogs")},
         {int(AdvancedSettingsTab::backup), s.settingsSectionBackup(), QStringLiteral("advancedTabBackup")}},
        int(_currentTab), [this](int tab) { changeTab(AdvancedSettingsTab(tab)); }, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_frame);
    _rebuild();
}

AdvancedSettingsWidget::~AdvancedSettingsWidget() {
    // Leaving the page asks for a backup whether or not anything was changed. The trigger is
    // optional.
    if (_services.backupTrigger)
        _services.backupTrigger->triggerBackup();
}

// Starts from the environment, domain and host now in the settings, so the page opens on the
// current configuration. The settings are only read here.
ServerConfigurationChoice
AdvancedSettingsWidget::_initializeEnvironmentAndDomain(const DeploymentConfig& deployment,
                                                        const SettingsManager& settings) {
    return ServerConfigurationChoice(deployment.environmentConfig(), settings.getApiEnvironmentId(),
                                     settings.getApiDomainId(), settings.getAccessControlApiHost());
}

void AdvancedSettingsWidget::changeTab(AdvancedSettingsTab tab) {
    // Set before _rebuild, which picks the rows by _currentTab.
    _currentTab = tab;
    _frame->setCurrentTab(int(tab));
    _rebuild();
}

void AdvancedSettingsWidget::_rebuild() {
    _frame->setRows(_getSettingsForCurrentTab());
}

QList<QWidget*> AdvancedSettingsWidget::_getSettingsForCurrentTab() {
    switch (_currentTab) {
    case AdvancedSettingsTab::connectionSection:
        return _getConnectionAdvancedSettings();
    case AdvancedSettingsTab::logs:
        // The action is kept by a button, so it holds a guarded pointer to the page and does
        // nothing once the page is gone or has no navigator.
        return advancedLogsRows(_settings, [self = QPointer<AdvancedSettingsWidget>(this)] {
            if (Navigator* navigator = self ? Navigator::of(self) : nullptr)
                navigator->push(kLogsViewerRoute);
        });
    case AdvancedSettingsTab::backup:
        return _getBackupAdvancedSettings();
    }
    // Reached only for a value outside the enumeration; the tab would then be empty.
    return {};
}

QList<QWidget*> AdvancedSettingsWidget::_getConnectionAdvancedSettings() {
    const S s = S::of(this);
    QList<QWidget*> rows;
    rows << new SettingSectionWidget(s.settingsServerConfiguration());
    auto* environment = new SettingEnumWidget(
        advancedLabelsOf(_configuration.environments()), _configuration.chosenEnvironmentIndex(),
        s.settingsEnvironment(), s.settingsEnvironment(), s.settingsEnvironmentDescription(),
        [this](int index) { _onEnvironmentChanged(index); });
    environment->setObjectName(QStringLiteral("environmentRow"));
    rows << environment;
    const auto& domains = _configuration.domains();
    // A picker needs a real choice: two domains or more give one, a single domain gives a
    // read-only card, and none gives no row at all.
    if (domains.size() >= 2) {
        auto* domain =
            new SettingEnumWidget(advancedLabelsOf(domains), _configuration.chosenDomainIndex(),
                                  s.settingsDomain(), s.settingsDomain(), s.settingsDomainDescription(),
                                  [this](int index) { _onDomainChanged(index); });
        domain->setObjectName(QStringLiteral("domainRow"));
        rows << domain;
    } else if (domains.size() == 1) {
        rows << singleDomainCard(s.settingsDomain(), QString::fromStdString(domains.front().label));
    }
    // Whether the button can be used is worked out once, when it is built, so each choice has to
    // rebuild the rows to refresh it. The task returned is dropped at once; QCoro lets the
    // coroutine run on without it.
    auto* validate = new MainActionButtonWidget(
        s.settingsValidate(), [this] { auto validation = _onValidateConfiguration(); },
        _hasConfigurationChanged(), false);
    validate->setObjectName(QStringLiteral("validateButton"));
    rows << validate;
    return rows;
}

QList<QWidget*> AdvancedSettingsWidget::_getBackupAdvancedSettings() {
    const S s = S::of(this);
    QList<QWidget*> rows;
    rows << new SettingSectionWidget(s.settingsBackups());
    rows << new SettingsBackupWidget(_services.backupManager);
    auto* reset = new WarningActionButtonWidget(s.settingsResetAllSettings(),
                                                [this] { _showResetSettingsConfirmationDialog(); });
    reset->setObjectName(QStringLiteral("resetAllSettingsButton"));
    rows << reset;
    return rows;
}

// Another environment can bring other domains, so the rebuild also decides again between the
// picker, the card and no domain row.
void AdvancedSettingsWidget::_onEnvironmentChanged(int index) {
    _configuration.chooseEnvironment(index);
    _rebuildSoon();
}

void AdvancedSettingsWidget::_onDomainChanged(int index) {
    _configuration.chooseDomain(index);
    _rebuildSoon();
}

// With the page as the context object, Qt drops the queued call if the page is destroyed before it
// runs.
void AdvancedSettingsWidget::_rebuildSoon() {
    // The row that reported the choice is still on the stack: it is replaced once it has returned.
    QMetaObject::invokeMethod(
        this, [this] { _rebuild(); }, Qt::QueuedConnection);
}

// Asks, waits, applies, then leaves for the login screen. Each co_await gives control back to the
// event loop, during which the page may be deleted, so self is tested after each one before a
// member is used.
QCoro::Task<> AdvancedSettingsWidget::_onValidateConfiguration() {
    // "Validate" does nothing while nothing changed, or while a validation is already asking.
    if (!_hasConfigurationChanged() || _validating)
        co_return;
    QPointer<AdvancedSettingsWidget> self(this);
    // Set before the dialog opens, so that a second press during the wait finds it true and
    // returns. It is cleared on every answer, including a refusal, or the button would do nothing
    // from then on.
    _validating = true;
    auto asking = _showConfirmationDialog();
    const std::optional<bool> confirmed = co_await std::move(asking);
    if (!self)
        co_return;
    _validating = false;
    // Stops on false, when the user declined, and on an empty answer, when there was no navigator
    // to show the dialog.
    if (confirmed != true)
        co_return;
    const std::optional<ApiDomain> domain = _configuration.chosenDomain();
    if (!domain)
        co_return;
    // Both this object and the copied domain live in the coroutine's frame, so they stay valid
    // while the change is awaited, even if the page goes away.
    ServerDomainChange change(_services.domainChange);
    auto applying = change.apply(_configuration.chosenEnvironmentId(), *domain);
    co_await std::move(applying);
    if (!self)
        co_return;
    if (Navigator* navigator = Navigator::of(self)) {
        // Dialogs are closed before the screens are reset to login. From here on only local
        // variables are used, so the page may be destroyed by the reset.
        navigator->closeAllDialogs();
        navigator->resetTo(navigator->buildScreen(kLoginRoute), kLoginRoute);
    }
}

// Gives true for OK, false for Cancel or a dialog closed otherwise, and no value when there is no
// navigator and so no dialog.
QCoro::Task<std::optional<bool>> AdvancedSettingsWidget::_showConfirmationDialog() {
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return std::nullopt;
    const S s = S::of(this);
    // The answer and the closing signal are shared with the dialog's callbacks, so they exist for
    // as long as either side needs them. A button writes the answer, and the closing of the dialog
    // then ends the wait.
    auto answer = std::make_shared<std::optional<bool>>();
    auto closing = std::make_shared<DialogClosing>();
    QWidget* dialog =
        showMessage(this, s.warningTitle(), s.settingsConfigurationChangeWarning(),
                    {{s.cancel(), MessageButtonStyle::secondary, [answer] { *answer = false; },
                      QStringLiteral("warningCancelButton")},
                     {s.ok(), MessageButtonStyle::warning, [answer] { *answer = true; },
                      QStringLiteral("warningOkButton")}},
                    {.warning = true, .textObjectName = QStringLiteral("warningText"), .onClosed = [closing] {
                         closing->finish();
                     }});
    closeDialogOnEscape(dialog);
    // The page may be gone when this resumes; only the shared answer is read afterwards, not a
    // member.
    co_await closing->wait();
    // Closed without a button (outside, Escape): no.
    co_return answer->value_or(false);
}

void AdvancedSettingsWidget::_showResetSettingsConfirmationDialog() {
    if (!Navigator::of(this))
        return;
    const S s = S::of(this);
    QPointer<AdvancedSettingsWidget> self(this);
    // Cancel has no action of its own. Confirm reaches the page through a guarded pointer, as the
    // dialog does not keep the page alive.
    QWidget* dialog = showMessage(
        this, s.settingsResetAllSettingsConfirmTitle(), s.settingsResetAllSettingsConfirmMessage(),
        {{s.cancel(), MessageButtonStyle::secondary, {}, QStringLiteral("resetCancelButton")},
         {s.confirm(), MessageButtonStyle::main,
          [self] {
              if (self)
                  self->_resetAllSettings();
          },
          QStringLiteral("resetConfirmButton")}},
        {.objectName = QStringLiteral("resetSettingsDialog"), .textObjectName = QStringLiteral("resetText")});
    closeDialogOnEscape(dialog);
}

// The rows are replaced directly here, not through _rebuildSoon: the call comes from the dialog's
// button, so no row is in the middle of reporting a change.
void AdvancedSettingsWidget::_resetAllSettings() {
    _settings->resetToDefaults();
    // The Logs tab reads its five settings again when shown; the current rows follow the reset at once.
    _rebuild();
    // Shown on the top-level window rather than on this page or its rows, which have just been
    // replaced.
    SnackBar::showOn(window(), S::of(this).settingsResetAllSettingsSuccess(), CustomTheme::teal,
                     std::chrono::seconds(3));
}

} // namespace quorvel
