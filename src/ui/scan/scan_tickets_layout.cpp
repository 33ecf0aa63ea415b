// The scan screen's layouts, its gate confirmation and what guards its scan field.
#include "ui/scan/scan_tickets_screen.h"

#include "core/application/persistence/settings_manager.h"
#include "core/application/service/scan_session.h"
#include "core/platform/log.h"
#include "core/platform/timer_source.h"
#include "ui/common/breadcrumb_widget.h"
#include "ui/common/check_password_dialog_widget.h"
#include "ui/common/common_search_filter_widget.h"
#include "ui/common/message_dialog.h"
#include "ui/common/plain_label.h"
#include "ui/l10n/s.h"
#include "ui/scan/manual_counter_widget.h"
#include "ui/scan/scan_resume_overlay.h"
#include "ui/scan/scan_tickets_widget.h"
#include "ui/scan/search_ticket_widget.h"
#include "ui/shell/navigator.h"
#include "ui/shell/route_names.h"
#include "ui/theme/custom_theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace {

QCoro::Task<std::optional<Ticket>> noTicketToRead() {
    co_return std::nullopt;
}

QCoro::Task<std::vector<DetailsGate>> noGatesToRead() {
    co_return std::vector<DetailsGate>{};
}

// The desktop page: the breadcrumb, the closed résumé under it, then the panels.
constexpr int kScanSideMargin = 20;
constexpr int kScanBreadcrumbHeight = 26;
constexpr int kScanClosedResumeHeight = 64;
constexpr int kScanMobileTopBand = 60;

} // namespace

void ScanTicketsScreen::confirmGate(ScanId scan, const Gate& gate) {
    const S s = S::of(this);
    auto* name = new PlainLabel(QString::fromStdString(gate.name.value_or("")));
    name->setObjectName(QStringLiteral("gateConfirmationName"));
    name->setAlignment(Qt::AlignCenter);
    name->setStyleSheet(
        QStringLiteral("font-size: 25px; font-weight: bold; background: #EEEEEE; padding: 12px;"));
    const MessageButton confirm{
        s.confirm(), MessageButtonStyle::main, {}, QStringLiteral("gateConfirmButton")};
    MessageButton change{s.change(), MessageButtonStyle::secondary, {}, QStringLiteral("gateChangeButton")};
    change.action = [this, self = QPointer<ScanTicketsScreen>(this)] {
        if (!self)
            return;
        // A short pause before the password, so the tap that closed the dialog reaches nothing else.
        _pauseTimer = _services.timers->createTimer();
        connect(_pauseTimer.get(), &Timer::timeout, this, [this] {
            if (!_services.settings->getSecurityPopUpEnable()) {
                _onChangeGateChoiceButton();
                return;
            }
            _session->askGatePassword();
        });
        _pauseTimer->start(std::chrono::milliseconds(100), true);
    };
    showChoice(this, s.confirmationTitle(), s.confirmGateMessage(), name, {change, confirm},
               {.objectName = QStringLiteral("gateConfirmationDialog"),
                .open = _dialogs->asked(scan, ScanQuestion::gate)});
}

void ScanTicketsScreen::askGatePassword(ScanId scan) {
    auto* password =
        new CheckPasswordDialogWidget([this] { _onChangeGateChoiceButton(); }, PasswordLevel::classic);
    _dialogs->asked(scan, ScanQuestion::gatePassword)(password, true, {});
}

void ScanTicketsScreen::_onChangeGateChoiceButton() {
    _services.settings->setPreviousScreen(RouteName::scanTickets);
    if (auto* navigator = Navigator::of(this)) {
        navigator->replaceWith(QString(RouteName::gateChoice));
    }
}

void ScanTicketsScreen::_guardScanFieldFocus(QWidget* old, QWidget* now) {
    if (!_scanField || now != _scanField->field()) {
        return;
    }
    // The refocus must never take keys meant for another window, a dialog or a popup (a password, say).
    const bool safe = window()->isActiveWindow() && !QApplication::activeModalWidget() &&
                      !QApplication::activePopupWidget() &&
                      !(Navigator::of(this) && Navigator::of(this)->openDialogCount() > 0);
    if (!safe) {
        if (old) {
            old->setFocus(Qt::OtherFocusReason);
        } else {
            now->clearFocus();
        }
    }
}

ScanTicketsWidget::Services ScanTicketsScreen::_ticketArea() const {
    // The details read through the session; details left open by a screen that went read nothing.
    QPointer<ScanSession> session(_session.get());
    ScanTicketAllDetailsWidget::Services details;
    details.readTicket = [session](Ticket given) {
        return session ? session->ticketForDetails(std::move(given)) : noTicketToRead();
    };
    details.readGates = [session](Ticket ticket) {
        return session ? session->gatesForDetails(std::move(ticket)) : noGatesToRead();
    };
    details.linkedTickets = _ticketCards();
    return _services.ticketArea(std::move(details));
}

ScanTicketChoiceWidget::Services ScanTicketsScreen::_ticketCards() const {
    QPointer<ScanSession> session(_session.get());
    ScanTicketChoiceWidget::Services cards;
    cards.readTicket = [session](Ticket given, bool isFullTicket, GatePtr gate) {
        return session ? session->ticketForCard(std::move(given), isFullTicket, std::move(gate))
                       : noTicketToRead();
    };
    cards.isZoneRuleChoiceEnabled = [session] { return session && session->isZoneRuleChoiceEnabled(); };
    return cards;
}

ScanResumeOverlay* ScanTicketsScreen::_buildResume(QWidget* screen) {
    return new ScanResumeOverlay(
        _configResume,
        // Closed, the résumé no longer blocks the field, which takes the focus back at once.
        [this](bool open) {
            _isResumeExpanded = open;
            _refresh();
        },
        _isResumeExpanded, screen);
}

QWidget* ScanTicketsScreen::_buildDesktop(QWidget* parent) {
    _session->setMobileLayout(false);
    log::i("ScanTicketsScreen - layout desktop");
    auto* screen = new QWidget(parent);
    screen->setObjectName(QStringLiteral("scanDesktopPage"));
    auto* column = new QVBoxLayout(screen);
    column->setContentsMargins(kScanSideMargin, 0, kScanSideMargin, kScanSideMargin);
    column->setSpacing(0);
    auto* breadcrumb = new BreadcrumbWidget({S::of(this).pageScanTitle()}, screen);
    // As high as its line at this layout's scale (larger on a desktop): the résumé lies under it, not over
    // it.
    const int breadcrumbHeight = std::max(kScanBreadcrumbHeight, breadcrumb->sizeHint().height());
    breadcrumb->setFixedHeight(breadcrumbHeight);
    column->addWidget(breadcrumb);
    // The closed résumé's place; open, it lies over the panels.
    column->addSpacing(kScanClosedResumeHeight);
    // The ticket's side at the left, the surveys' at the right.
    auto* sides = new QWidget(screen);
    column->addWidget(sides, 1);
    auto* row = new QHBoxLayout(sides);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kScanSideMargin);
    auto* page = new QWidget(sides);
    page->setObjectName(QStringLiteral("scanDesktopTicketPanel"));
    page->setAttribute(Qt::WA_StyledBackground);
    page->setStyleSheet(QStringLiteral("#scanDesktopTicketPanel { background: white; }"));
    row->addWidget(page, 3);
    row->addWidget(_buildSurveyColumn(sides), 2);
    auto* panel = new QVBoxLayout(page);
    panel->setContentsMargins(0, 0, 0, 0);
    auto* title = new PlainLabel(S::of(this).pageScanDesktopTitle(), page);
    title->setObjectName(QStringLiteral("scanDesktopTitle"));
    // The left border is drawn only under a border of its own kind set first.
    title->setStyleSheet(
        QStringLiteral("#scanDesktopTitle { font-size: 22px; font-weight: bold; color: %1; "
                       "border: 0px solid %2; border-left: 4px solid %2; padding-left: 8px; }")
            .arg(CustomTheme::textDark.name(), CustomTheme::teal.name()));
    panel->addWidget(title);
    panel->addWidget(_buildSearchRow(page));
    _panel = new ScanTicketsWidget(_ticketArea(), page);
    panel->addWidget(_panel, 1);
    _counter = nullptr;
    // Over the panels, so built after them.
    _resumeOverlay = _buildResume(screen);
    _resumeOverlay->setPlace(QPoint(kScanSideMargin, breadcrumbHeight), kScanSideMargin, kScanSideMargin);
    QMetaObject::invokeMethod(
        this, [this] { _refresh(); }, Qt::QueuedConnection);
    return screen;
}

QWidget* ScanTicketsScreen::_buildMobile(QWidget* parent) {
    _session->setMobileLayout(true);
    log::i("ScanTicketsScreen - layout mobile");
    auto* page = new QWidget(parent);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(12, 0, 12, 12);
    column->setSpacing(0);
    // The ticket area leaves the top band to the résumé, the counter or the title.
    auto* band = new QWidget(page);
    band->setObjectName(QStringLiteral("scanMobileTopBand"));
    band->setFixedHeight(kScanMobileTopBand);
    auto* bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(band);
    _counter = nullptr;
    _resumeOverlay = nullptr;
    if (_scanAppBarType == 2) {
        _counter = new ManualCounterWidget(
            _session->state().manualCounter, [this] { _dialogs->confirmManualCounterReset(); }, band);
        bandRow->addWidget(_counter, 0, Qt::AlignCenter);
    } else if (_scanAppBarType != 0) {
        auto* title = new PlainLabel(S::of(this).pageScanTitle(), band);
        title->setObjectName(QStringLiteral("scanMobileTitle"));
        title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold; color: #333333;"));
        bandRow->addWidget(title, 0, Qt::AlignCenter);
    }
    _scanField = nullptr; // barcodes come from the reader on this layout
    _searchBar = nullptr;
    _searchRow = nullptr;
    _panel = new ScanTicketsWidget(_ticketArea(), page);
    column->addWidget(_panel, 1);
    if (_scanAppBarType == 0) {
        // A white band across the top, over the ticket area when open.
        _resumeOverlay = _buildResume(page);
        _resumeOverlay->setPlace(QPoint(0, 0), 0, 0);
    }
    QMetaObject::invokeMethod(
        this, [this] { _refresh(); }, Qt::QueuedConnection);
    return page;
}

void ScanTicketsScreen::_refresh() {
    _refreshControls();
    _refreshPanel();
}

void ScanTicketsScreen::_refreshControls() {
    const ScanState& state = _session->state();
    if (_searchBar) {
        _searchBar->setDisabled(_session->isBlocked() || _isResumeExpanded);
    }
    if (_searchRow) {
        // While the manual search is open its list takes the result area's place.
        if (state.isManualSearching) {
            _searchRow->setMinimumHeight(95);
            _searchRow->setMaximumHeight(QWIDGETSIZE_MAX);
        } else {
            _searchRow->setFixedHeight(95);
        }
        if (auto* column = qobject_cast<QBoxLayout*>(_searchRow->parentWidget()->layout())) {
            column->setStretchFactor(_searchRow, state.isManualSearching ? 1 : 0);
        }
        _restoreSearchButton->setVisible(!state.isManualSearching);
        _restoreSearchButton->setEnabled(!state.isBlockingSurveyActive());
    }
    if (_counter) {
        _counter->setValue(state.manualCounter);
    }
    if (_resumeOverlay) {
        _resumeOverlay->setExpanded(_isResumeExpanded);
    }
    if (_panel) {
        _panel->setVisible(!(_searchRow && state.isManualSearching));
    }
    _refreshSurveys();
}

void ScanTicketsScreen::_refreshPanel() {
    if (_panel) {
        ScanTicketsWidget::Config config;
        config.display = _session->scanDisplay();
        config.onStamp = [this](ScanId scan) { _session->onTapStampButton(scan); };
        config.onMarkDown = [this](ScanId scan) { auto marking = _session->onTapMarkDown(scan); };
        config.onShowingDialog = [this](bool showing) { _session->setDialogShowing(showing); };
        config.onValidateOfflineEntry = [this](ScanId scan) { _session->onTapValidateOfflineEntry(scan); };
        config.onSelectTicket = [this](const Ticket& ticket, const std::string& barcode) {
            _session->scan(ScanRequest::card(ticket, barcode));
        };
        _panel->setConfig(std::move(config));
    }
}

bool ScanTicketsScreen::eventFilter(QObject* watched, QEvent* event) {
    // While a lookup waits the field is disabled and its box holds the focus: keys reach either.
    const bool scanFieldKey = _scanField && (watched == _scanField->field() || watched == _scanField);
    if (scanFieldKey && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Keys typed while a lookup waits, or before the screen is ready, are held back from the field up to
        // their Enter, so that no fragment is looked up; with the Enter the whole barcode is read, and the
        // session decides it or refuses it with a sign.
        const bool waiting = _session->state().isSearchTicket() || !_session->isReady();
        if (waiting || _heldBackBarcode) {
            if (enter) {
                const QString barcode = _heldBackBarcode.value_or(QString());
                _heldBackBarcode.reset();
                _scanField->field()->clear();
                if (barcode.isEmpty()) {
                    _session->warnSearchPending();
                } else {
                    _session->scan(ScanRequest::typed(barcode.toStdString()));
                }
            } else {
                const QString typed = key->text();
                const bool character = typed.size() == 1 && typed.front().isPrint();
                _heldBackBarcode = _heldBackBarcode.value_or(QString()) + (character ? typed : QString());
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quorvel
