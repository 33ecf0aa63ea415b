/*
 * Lists the gates of the chosen zone from the local database, downloads them when there are none
 * or on demand, and stores the one chosen. The first show starts initState(), which reads the zone
 * and then the gates. A download resets the gates' cursor and runs the gates and the gate prices
 * side by side; their streams report back, and the end of the gates' download leads to another
 * local read. The state lives in a few flags, and each change of it rebuilds the whole body.
 * Coroutines hold a QPointer and check it after waiting, as the widget may be gone.
 */
#include "ui/setup/gate_list_widget.h"

#include "core/application/downloader/downloaders.h"
#include "core/application/persistence/settings_manager.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/domain/value_object/resource_id.h"
#include "core/platform/log.h"
#include "core/platform/type_name.h"
#include "ui/common/breadcrumb_widget.h"
#include "ui/common/common_search_filter_widget.h"
#include "ui/common/control_scroll_area.h"
#include "ui/common/message_dialog.h"
#include "ui/common/plain_label.h"
#include "ui/common/responsive_layout.h"
#include "ui/common/search_list_header.h"
#include "ui/common/svg_icon.h"
#include "ui/l10n/s.h"
#include "ui/setup/gate_choice_widget.h"
#include "ui/setup/progress_download_widget.h"
#include "ui/shell/circular_progress_indicator.h"
#include "ui/shell/navigator.h"
#include "ui/shell/route_names.h"
#include "ui/theme/custom_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace quorvel {

namespace {

constexpr int kGateHeaderHeight = 80;
constexpr int kGateListMargin = 16;
// At most this many gates are read from the local database, so further ones would be neither
// listed nor found by the search.
constexpr int kGateListLimit = 1000;

S gateListMessages(const QObject* position) {
    return S::maybeOf(position).value_or(S{});
}

QString lowerName(const Gate& gate) {
    return QString::fromStdString(gate.name.value_or("")).toLower();
}

} // namespace

GateListWidget::GateListWidget(Services services, QWidget* parent)
    : QWidget(parent), _services(std::move(services)) {
    setObjectName(QStringLiteral("gateList"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kGateListMargin, kGateListMargin, kGateListMargin, kGateListMargin);
    layout->setSpacing(8);
    _headerSlot = new QVBoxLayout;
    _headerSlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(_headerSlot);

    auto* searchLayout = new QHBoxLayout;
    CommonSearchFilterOptions options;
    options.label = gateListMessages(parent).searchGate();
    options.onSearch = [this](const QString& text) { _updateGateList(text); };
    _search = new CommonSearchFilterWidget(std::move(options), this);
    searchLayout->addWidget(_search, 1);
    auto* reload = new QToolButton(this);
    reload->setObjectName(QStringLiteral("gateReloadButton"));
    reload->setCursor(Qt::PointingHandCursor);
    reload->setFixedSize(48, 48);
    reload->setIconSize(QSize(28, 28));
    reload->setIcon(
        QIcon(svg_icon::pixmap(QStringLiteral("assets/icones/refresh.svg"), 28, CustomTheme::textDark)));
    reload->setAccessibleName(gateListMessages(parent).refresh());
    reload->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 8px; border: none; }")
                              .arg(CustomTheme::border.name()));
    connect(reload, &QToolButton::clicked, this, [this] { _onReloadPressed(); });
    searchLayout->addWidget(reload);
    auto* header = new SearchListHeader(searchLayout, kGateHeaderHeight, HeaderScroll::pinned, this);
    header->setObjectName(QStringLiteral("gateSearchHeader"));
    layout->addWidget(header);

    _bodySlot = new QVBoxLayout;
    _bodySlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(_bodySlot, 1);
    _rebuildBody();
}

GateListWidget::~GateListWidget() = default;

// The header depends on the layout kind, so it is built here, when the widget is shown or gets a
// new parent, and not in the constructor. It is replaced only if the kind has changed.
bool GateListWidget::event(QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) {
        if (!_headerBuilt || ResponsiveLayout::isMobile(this) != _mobileHeader)
            _rebuildHeader();
    }
    if (event->type() == QEvent::Show && !_started) {
        // Set before the call is queued, so hiding and showing the widget again does not start a
        // second read.
        _started = true;
        // Read once the first frame is drawn.
        QMetaObject::invokeMethod(
            this, [this] { auto start = initState(); }, Qt::QueuedConnection);
    }
    return QWidget::event(event);
}

void GateListWidget::_rebuildHeader() {
    _headerBuilt = true;
    _mobileHeader = ResponsiveLayout::isMobile(this);
    // takeAt() hands the layout item over but leaves its widget alone, so both have to be disposed
    // of.
    while (QLayoutItem* item = _headerSlot->takeAt(0)) {
        if (QWidget* old = item->widget())
            old->deleteLater();
        delete item;
    }
    const QString title = gateListMessages(this).pageGateTitle();
    if (_mobileHeader) {
        auto* heading = new PlainLabel(title, this);
        heading->setObjectName(QStringLiteral("gateChoiceTitle"));
        heading->setAlignment(Qt::AlignCenter);
        heading->setStyleSheet(QStringLiteral("color: %1; font-size: 22px; font-weight: bold;")
                                   .arg(CustomTheme::textDark.name()));
        _headerSlot->addWidget(heading);
    } else {
        _headerSlot->addWidget(new BreadcrumbWidget({title}, this));
    }
}

// Reads the chosen zone, then the gates. A failed read is logged and ends like a missing zone:
// _zoneRead is set, the body shows that there is no result, and no download starts.
QCoro::Task<> GateListWidget::initState() {
    QPointer<GateListWidget> self(this);
    // A local copy of the pointer keeps the repository alive while the coroutine waits, even if
    // the widget and its services are destroyed meanwhile.
    std::shared_ptr<ZoneRepositoryInterface> zones = _services.chosenZone;
    std::optional<Zone> zone;
    try {
        auto read = zones->findOne(std::string());
        zone = co_await read;
    } catch (...) {
        log::w("GateListWidget - the chosen zone could not be read", errorText(std::current_exception()));
    }
    if (!self)
        co_return;
    _selectedZone = std::move(zone);
    _zoneRead = true;
    if (!_selectedZone) {
        // Without a zone there is nothing to read or download.
        log::w("GateListWidget - no zone chosen");
        _rebuildBody();
        co_return;
    }
    co_await _loadGatesFromLocalDb();
}

// Replaces _allGates with the active gates of the local database. A call made while another read
// is under way returns at once.
QCoro::Task<> GateListWidget::_loadGatesFromLocalDb() {
    if (_loading)
        co_return;
    QPointer<GateListWidget> self(this);
    std::shared_ptr<GateRepositoryInterface> gates = _services.localGates;
    setIsLoading(true);
    _allGates.clear();
    std::vector<Gate> read;
    try {
        FindArgs args{Json{{"active", true}}, kGateListLimit, 0};
        auto find = gates->find(std::move(args));
        read = co_await find;
    } catch (...) {
        // An empty list, which starts one download.
        log::w("GateListWidget - the local gates could not be read", errorText(std::current_exception()));
    }
    if (!self)
        co_return;
    _allGates = std::move(read);
    // _downloadTried is set when a download of the gates ends or fails. Without it, a zone that
    // has no gates would go round for ever: empty read, download, empty read. The task is not
    // awaited: a QCoro task starts running when it is called and goes on after its handle is
    // dropped.
    if (_allGates.empty() && !_downloadTried && _selectedZone) {
        auto download = _downloadDatasFromApi();
    }
    // Applies the search typed so far to the fresh gates. The loading flag is still set here, so
    // the list appears with the next call.
    _updateGateList(_searchText);
    setIsLoading(false);
}

// Shared by the first load, the reload button and Retry; only Retry passes true. Does nothing
// without a zone.
QCoro::Task<> GateListWidget::_downloadDatasFromApi(bool retry) {
    if (!_selectedZone)
        co_return;
    QPointer<GateListWidget> self(this);
    std::shared_ptr<SynchronizationGateInterface> cursor = _services.gateCursor;
    // Both flags are set before the first wait, so the ring and the bar show at once and no gate
    // can be chosen from here on.
    setIsDownloading(true);
    setIsDownloadingGatePrices(true);
    try {
        // The gates start again from nothing; the gate prices keep their cursor.
        auto reset = cursor->insert(Synchronization(std::nullopt, std::nullopt));
        co_await reset;
    } catch (...) {
        log::w("GateListWidget - the gates' cursor could not be reset", errorText(std::current_exception()));
    }
    if (!self)
        co_return;
    // Neither task is awaited, so the two downloads overlap and each reports through its own
    // stream. A cursor that could not be reset does not stop them.
    auto gates = _downloadGates(Json{{"zone", _selectedZone->id}, {"active", true}}, retry);
    auto gatePrices = _downloadScanGatePrices(retry);
}

QCoro::Task<> GateListWidget::_downloadGates(Json criteria, bool retry) {
    QPointer<GateListWidget> self(this);
    std::shared_ptr<GateDownloader> downloader = _services.gateDownloader;
    std::shared_ptr<GateRepositoryInterface> localGates = _services.localGates;
    // The widget listens once however many downloads it starts; a second listener would handle
    // each event twice, with two reloads or two restores.
    if (!_gatesSubscribed) {
        _gatesSubscribed = true;
        downloader->stream().listen(
            [self](const DownloadProgress& progress) {
                if (!self || progress.done != 1)
                    return;
                // Comes before the reload, which reads the flag to decide whether an empty list
                // calls for a download.
                self->_downloadTried = true;
                self->setIsDownloading(false);
                auto reload = self->_loadGatesFromLocalDb();
            },
            [self](const DownloadFailure& failure) {
                if (!self)
                    return;
                self->_downloadTried = true;
                self->setIsDownloading(false);
                log::e("Download Gates error", failure.message(), failure.stackTrace);
                self->_showDownloadErrorDialog();
                // What was listed before the download goes back into the database.
                auto restore = self->_services.localGates->insertOrUpdateAll(self->_allGates);
            });
    }
    try {
        // The stale rows go before the download writes; a wipe that fails is the download's failure.
        auto wipe = localGates->deleteAll();
        co_await wipe;
        auto start = downloader->download(std::move(criteria), retry, false);
        co_await start;
    } catch (...) {
        downloader->onFailure(std::current_exception(), {});
    }
}

// Works like the download of the gates, but also shows its progress. Nothing is read back at the
// end, as this screen does not list the prices: the end only frees the choice of a gate.
QCoro::Task<> GateListWidget::_downloadScanGatePrices(bool retry) {
    QPointer<GateListWidget> self(this);
    std::shared_ptr<GatePriceDownloader> downloader = _services.gatePriceDownloader;
    std::shared_ptr<GatePriceRepositoryInterface> localGatePrices = _services.localGatePrices;
    if (!_gatePricesSubscribed) {
        _gatePricesSubscribed = true;
        downloader->stream().listen(
            [self](const DownloadProgress& progress) {
                if (!self)
                    return;
                // Kept in members because the bar is created anew with each body; _rebuildBody()
                // takes the counts from here.
                self->_gatePricesTotal = static_cast<int>(progress.total);
                self->_gatePricesCurrent = static_cast<int>(progress.current);
                if (progress.done == 1)
                    self->setIsDownloadingGatePrices(false);
                else
                    self->_rebuildBody();
            },
            [self](const DownloadFailure& failure) {
                if (!self)
                    return;
                // The bar stays: no gate can be chosen until a later download of the gate prices ends.
                log::e("Download Gate Prices error", failure.message(), failure.stackTrace);
                self->_showDownloadErrorDialog();
            });
    }
    // Copied before the first wait, so the coroutine needs nothing from the widget afterwards. The
    // gates are filtered by the zone's whole id, the prices by its last segment only.
    const std::string bareZone = resource_id::lastSegment(_selectedZone->id);
    try {
        auto wipe = localGatePrices->deleteAll();
        co_await wipe;
        auto start = downloader->download(Json{{"zone[]", Json::array({bareZone})}}, retry, false);
        co_await start;
    } catch (...) {
        downloader->onFailure(std::current_exception(), {});
    }
}

// Recomputes the shown gates from _allGates, without reading the database. Line breaks are dropped
// from the text, which is then kept for the next load.
void GateListWidget::_updateGateList(QString text) {
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    _searchText = text;
    const QString needle = text.toLower();
    _shownGates.clear();
    for (const Gate& gate : _allGates) {
        // The search ignores case and matches anywhere in the name: "ORT" finds "North". A gate
        // without a name is listed only while the search is empty.
        if (needle.isEmpty() || (gate.name && lowerName(gate).contains(needle)))
            _shownGates.push_back(gate);
    }
    // Sorts by name without regard to case, gates without a name first; gates of the same name
    // keep the order in which they were read.
    std::stable_sort(_shownGates.begin(), _shownGates.end(),
                     [](const Gate& a, const Gate& b) { return lowerName(a) < lowerName(b); });
    _rebuildBody();
}

// Ignored while the gate prices are being downloaded, although the tiles may already be on screen.
void GateListWidget::_onSelectGate(const Gate& gate) {
    if (_downloadingGatePrices)
        return;
    // The write is started but not awaited: the next screen opens without waiting for it, and a
    // failure is not noticed here.
    auto store = _services.chosenGate->insert(gate);
    // Goes back to the menu if the previous screen was the menu, and on to the ticket scan in any
    // other case.
    const QString next = _services.settings->getPreviousScreen() == RouteName::menu
                             ? QString(RouteName::menu)
                             : QString(RouteName::scanTickets);
    if (Navigator* navigator = Navigator::of(this))
        navigator->replaceWith(next);
}

void GateListWidget::_onReloadPressed() {
    // Whatever is under way: a new run of a downloader supersedes its earlier one.
    auto download = _downloadDatasFromApi(false);
}

// Both downloads can fail in the same run; the flag lets the second failure pass without a second
// dialog. Without a navigator nothing is shown and the flag stays clear, so a later failure can
// still open one.
void GateListWidget::_showDownloadErrorDialog() {
    if (_dialogShown)
        return;
    Navigator* navigator = Navigator::of(this);
    if (navigator == nullptr)
        return;
    _dialogShown = true;
    const S messages = gateListMessages(this);
    auto* text = new PlainLabel(messages.downloadErrorMessage());
    text->setObjectName(QStringLiteral("gateDownloadErrorText"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("font-size: 20px; color: %1;").arg(CustomTheme::textDark.name()));
    QPointer<GateListWidget> self(this);
    // A tap outside must not close it: _dialogShown is cleared in _closeErrorDialog(), which only
    // the two buttons call, and later errors would otherwise stay hidden.
    _errorDialog =
        showMessage(this, messages.warningTitle(), text,
                    {{messages.cancel(), MessageButtonStyle::secondary,
                      [self] {
                          if (self)
                              self->_onTapCancelDialogButton();
                      }},
                     {messages.retry(), MessageButtonStyle::main,
                      [self] {
                          if (self)
                              self->_onTapRetryButton();
                      }}},
                    {.objectName = QStringLiteral("gateDownloadErrorDialog"), .closeOnOutsideTap = false});
}

void GateListWidget::_closeErrorDialog() {
    // Only this dialog: an alert opened over it meanwhile stays.
    if (Navigator* navigator = Navigator::of(this); navigator && _errorDialog)
        navigator->closeDialog(_errorDialog);
    _dialogShown = false;
}

void GateListWidget::_onTapCancelDialogButton() {
    // Closing first clears the flag, so a failure of what starts next can open a new dialog.
    // Cancel then lists what the local database holds.
    _closeErrorDialog();
    auto reload = _loadGatesFromLocalDb();
}

void GateListWidget::_onTapRetryButton() {
    _closeErrorDialog();
    auto download = _downloadDatasFromApi(true);
}

void GateListWidget::setIsLoading(bool value) {
    _loading = value;
    _rebuildBody();
}

void GateListWidget::setIsDownloading(bool value) {
    _downloadingGates = value;
    _rebuildBody();
}

void GateListWidget::setIsDownloadingGatePrices(bool value) {
    _downloadingGatePrices = value;
    _rebuildBody();
}

// Builds a new body from the flags and lists, and puts it in place of the old one. The bar of the
// gate prices is independent of the rest: it can stand above the ring, and above the list once the
// gates have arrived first.
void GateListWidget::_rebuildBody() {
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("gateListBody"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    const S messages = gateListMessages(this);
    if (_downloadingGatePrices) {
        auto* bar = new ProgressDownloadWidget(_gatePricesCurrent, _gatePricesTotal,
                                               messages.downloadGatePricesLabel(_gatePricesCurrent),
                                               CustomTheme::teal, body);
        bar->setObjectName(QStringLiteral("gatePricesProgress"));
        layout->addWidget(bar);
    }
    // The order of the cases matters: the ring wins over gates already in memory, so an old list
    // does not show during a download.
    if (_loading || _downloadingGates || (!_zoneRead && _selectedZone)) {
        auto* ring = new CircularProgressIndicator(CustomTheme::teal, CustomTheme::border, 4, body);
        ring->setObjectName(QStringLiteral("gateListProgress"));
        layout->addWidget(ring, 0, Qt::AlignHCenter);
        layout->addStretch(1);
    } else if (!_allGates.empty()) {
        auto* scroll = newControlScrollArea(body);
        scroll->setObjectName(QStringLiteral("gateListScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->viewport()->setAutoFillBackground(false);
        auto* tiles = new QWidget;
        tiles->setAutoFillBackground(false);
        auto* tilesLayout = new QVBoxLayout(tiles);
        tilesLayout->setContentsMargins(0, 0, 0, 0);
        tilesLayout->setSpacing(10);
        // The branch was chosen by _allGates, so a search without a match leaves an empty list
        // here and not the message for no result.
        for (const Gate& gate : _shownGates) {
            // The queued call carries its own copy of the gate, since the tile may be deleted by a
            // rebuild before it runs. Qt drops the call if this widget is destroyed first.
            auto* tile = new GateChoiceWidget(gate, false, QString(), [this](const Gate& chosen) {
                // Once the press has returned: the choice may replace this screen.
                QMetaObject::invokeMethod(
                    this, [this, chosen] { _onSelectGate(chosen); }, Qt::QueuedConnection);
            });
            tile->setProperty("gateId", QString::fromStdString(gate.id));
            tilesLayout->addWidget(tile);
        }
        tilesLayout->addStretch(1);
        scroll->setWidget(tiles);
        layout->addWidget(scroll, 1);
    } else if (_zoneRead) {
        auto* none = new PlainLabel(messages.noResult(), body);
        none->setObjectName(QStringLiteral("gateListNoResult"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("font-size: 25px; font-weight: bold; color: %1;")
                                .arg(CustomTheme::textDark.name()));
        layout->addWidget(none);
        layout->addStretch(1);
    } else {
        layout->addStretch(1);
    }
    if (_body) {
        delete _bodySlot->replaceWidget(_body, body); // the old body's layout item
        // Hidden at once, because deleteLater() waits for the event loop and the old body would
        // otherwise still be visible outside the layout.
        _body->hide();
        _body->deleteLater();
    } else {
        _bodySlot->addWidget(body);
    }
    _body = body;
}

} // namespace quorvel
