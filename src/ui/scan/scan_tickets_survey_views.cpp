// The scan screen's survey panel and survey log: beside the ticket on desktop, as dialogs on a phone.
#include "ui/scan/scan_tickets_screen.h"

#include "core/platform/clock.h"
#include "ui/common/responsive_layout.h"
#include "ui/config/settings_manager.h"
#include "ui/scan/survey_choice_widget.h"
#include "ui/scan/survey_dialog_widget.h"
#include "ui/scan/survey_history_loader.h"
#include "ui/scan/survey_log_widget.h"
#include "ui/shell/global_screen.h"
#include "ui/shell/navigator.h"
#include "ui/theme/custom_theme.h"

#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int surveyLogHeight = 250;
constexpr int forcedSurveyTopGap = 220;
constexpr int surveyDialogInset = 24;

} // namespace

void ScanTicketsScreen::_getSurveyZoneList() {
    _surveyZoneList = _zone.surveyZones.value_or(SurveyZoneList{});
    _displaySurveys(_surveyZoneList);
    _offerMobileBarItems();
}

void ScanTicketsScreen::_displaySurveys(const SurveyZoneList& list) {
    _displayedSurveyZoneList = list;
    ++_surveyViewsVersion;
    _refresh();
}

bool ScanTicketsScreen::_isSurveyHighlighted() const {
    return _isBlockingSurveyActive && _currentTicket.has_value();
}

std::optional<SurveyLogEntry> ScanTicketsScreen::_pendingSurveyLogEntry() const {
    if (!_isSurveyHighlighted()) {
        return std::nullopt;
    }
    SurveyLogEntry pending;
    if (const auto& holder = _currentTicket->holder) {
        pending.firstName = holder->firstname.value_or("");
        pending.lastName = holder->lastname.value_or("");
    }
    const SurveyPtr survey = _surveyAnalysisResult ? _surveyAnalysisResult->survey() : nullptr;
    pending.surveyName = survey ? survey->title.value_or("") : std::string();
    pending.isBlocking = true;
    pending.time = DateTime::now(*_clock);
    return pending;
}

QCoro::Task<> ScanTicketsScreen::_loadSurveyHistoryFromDatabase() {
    QPointer<ScanTicketsScreen> self(this);
    auto history = _surveyHistory;
    auto loading = history->load();
    auto entries = co_await loading;
    if (!self) {
        co_return;
    }
    _surveyLogEntries = std::move(entries);
    ++_surveyViewsVersion;
    _refresh();
}

QCoro::Task<> ScanTicketsScreen::_addSurveyLogEntry() {
    auto reloading = _loadSurveyHistoryFromDatabase();
    co_await reloading;
}

QWidget* ScanTicketsScreen::_newSurveyPanel(QWidget* parent, std::function<QWidget*()> dialog) {
    return new SurveyChoiceWidget(
        _displayedSurveyZoneList,
        [this, dialog = std::move(dialog)](const SurveyOption& option) {
            _onSurveyOptionSelected(option, dialog ? dialog() : nullptr);
        },
        [this] { _onSurveyOptionTouch(); }, _isSurveyHighlighted(), parent);
}

QWidget* ScanTicketsScreen::_buildSurveyColumn(QWidget* parent) {
    auto* column = new QWidget(parent);
    column->setObjectName(QStringLiteral("scanSurveyColumn"));
    column->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    _surveyColumn = column;
    _surveyViewsBuilt.reset();
    return column;
}

void ScanTicketsScreen::_refreshSurveys() {
    if (!_surveyColumn) {
        return;
    }
    const bool highlighted = _isSurveyHighlighted();
    const auto pending = _pendingSurveyLogEntry();
    const auto key = std::make_tuple(_surveyViewsVersion, highlighted, pending.has_value());
    if (_surveyViewsBuilt == key) {
        return;
    }
    _surveyViewsBuilt = key;
    QPalette palette = _surveyColumn->palette();
    palette.setColor(QPalette::Window, highlighted ? CustomTheme::white : CustomTheme::hintGrey);
    _surveyColumn->setPalette(palette);
    // Later, not now: the answer that asked for this redraw may still be running in the old panel.
    auto* layout = _surveyColumn->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    layout->addWidget(_newSurveyPanel(_surveyColumn, {}));
    auto* log = new SurveyLogWidget(_surveyLogEntries, pending, _surveyColumn);
    log->setFixedHeight(surveyLogHeight);
    layout->addWidget(log);
    static_cast<QVBoxLayout*>(layout)->addStretch(1);
}

bool ScanTicketsScreen::isFreeOnMobileNeededToBeDisplayed() const {
    return !_surveyZoneList.empty() && _settings->getFreeOnMobileEnable();
}

void ScanTicketsScreen::_offerMobileBarItems() {
    auto* frame = GlobalScreen::of(this);
    if (!frame) {
        return;
    }
    GlobalScreen::BottomBarItems items;
    QPointer<ScanTicketsScreen> self(this);
    items.onTapSearch = [self] {
        if (self) {
            self->_onTapSearchTickets();
        }
    };
    if (isFreeOnMobileNeededToBeDisplayed()) {
        items.onTapSurvey = [self] {
            if (self) {
                self->_onTapSurveyZone();
            }
        };
        items.onTapSurveyLog = [self] {
            if (self) {
                self->_onTapSurveyLog();
            }
        };
    }
    frame->setBottomBarItems(std::move(items));
}

QWidget* ScanTicketsScreen::_openSurveyDialog(QWidget* content, int topGap, bool highlighted, bool forced) {
    SurveyDialogWidget::Options options;
    options.topGap = topGap;
    options.background = highlighted ? CustomTheme::white : CustomTheme::hintGrey;
    options.withScanButton = !forced;
    options.inset = forced ? 0 : surveyDialogInset;
    if (forced) {
        QPointer<ScanTicketsScreen> self(this);
        options.escapeAllowed = [self] { return self && self->_isSurveyPhysicalReturnEnabled; };
    }
    auto* dialog = new SurveyDialogWidget(content, std::move(options));
    if (forced) {
        // Only an accepted answer closes it, or the back action when allowed: no flag of its own.
        return _openDialog(dialog, false, {});
    }
    _isDialogShowing = true;
    return _openDialog(dialog, true, [this] {
        _isDialogShowing = false;
        _refresh();
    });
}

QWidget* ScanTicketsScreen::_openSurveyPanelDialog(bool forced, const QString& name) {
    // The panel's answers name the dialog they came from, so that only that one closes.
    auto origin = std::make_shared<QPointer<QWidget>>();
    auto* panel = _newSurveyPanel(this, [origin] { return origin->data(); });
    *origin = _openSurveyDialog(panel, forced ? forcedSurveyTopGap : 0, _isSurveyHighlighted(), forced);
    if (*origin) {
        (*origin)->setObjectName(name);
    }
    return *origin;
}

void ScanTicketsScreen::_forceSurveyZone() {
    if (!_forcedSurveyDialog) {
        _forcedSurveyDialog = _openSurveyPanelDialog(true, QStringLiteral("forcedSurveyDialog"));
    }
}

void ScanTicketsScreen::_onTapSurveyZone() {
    _surveyDialog = _openSurveyPanelDialog(false, QStringLiteral("mobileSurveyDialog"));
}

void ScanTicketsScreen::_onTapSurveyLog() {
    auto* log = new SurveyLogWidget(_surveyLogEntries, _pendingSurveyLogEntry(), this);
    _surveyLogDialog = _openSurveyDialog(log, 0, false, false);
    if (_surveyLogDialog) {
        _surveyLogDialog->setObjectName(QStringLiteral("mobileSurveyLogDialog"));
    }
}

} // namespace quorvel
