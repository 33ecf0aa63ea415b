/*
 * Shows the stamps still to be sent as a list of cards, reading them through the local repository
 * and sending them through the synchronization manager. The state is one vector and two flags, and
 * redraw() derives the visible page from them, so the setters of the flags are what bring a change
 * to the screen. The first show, the refresh button and the end of an upload all lead to the same
 * load. Loads and uploads are coroutines that may outlive the widget, so they check a QPointer
 * after the wait before touching a member.
 */
#include "ui/maintenance/barcode_audit_error_list_widget.h"

#include "core/application/service/synchronization_manager.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/log.h"
#include "ui/common/main_action_button_with_icon_widget.h"
#include "ui/common/plain_label.h"
#include "ui/common/svg_icon.h"
#include "ui/l10n/localization.h"
#include "ui/maintenance/barcode_audit_status_widget.h"
#include "ui/maintenance/maintenance_heading.h"
#include "ui/shell/circular_progress_indicator.h"
#include "ui/theme/custom_theme.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int kStampsUploadWidth = 260;
constexpr int kStampsUploadHeight = 60;
constexpr int kStampsUploadMargin = 16;

} // namespace

BarcodeAuditErrorListWidget::BarcodeAuditErrorListWidget(Services services, QWidget* parent)
    : QWidget(parent), _services(std::move(services)) {
    setObjectName(QStringLiteral("barcodeAuditErrorList"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const S s = S::of(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 0);
    layout->setSpacing(8);
    layout->addWidget(maintenanceHeading(s.pageBarcodeAuditErrorListTitle(), this));

    // A desktop has no pull gesture: the list's refresh is an action atop it.
    auto* refreshRow = new QHBoxLayout;
    refreshRow->addStretch(1);
    auto* refresh = new QToolButton(this);
    refresh->setObjectName(QStringLiteral("stampsRefreshButton"));
    refresh->setToolTip(s.logsRefresh());
    refresh->setAutoRaise(true);
    refresh->setIcon(QIcon(svg_icon::pixmap(QStringLiteral("assets/icones/refresh.svg"), 28,
                                            CustomTheme::teal, devicePixelRatioF())));
    refresh->setIconSize(QSize(28, 28));
    // Dropping the returned task does not stop the coroutine: it goes on by itself after the
    // lambda has returned.
    connect(refresh, &QToolButton::clicked, this, [this] { auto reloading = _onReloadPressed(); });
    refreshRow->addWidget(refresh);
    layout->addLayout(refreshRow);

    _listArea = new QWidget(this);
    _listArea->setObjectName(QStringLiteral("stampsListArea"));
    auto* areaLayout = new QVBoxLayout(_listArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    _body = new QStackedWidget(_listArea);
    _body->setObjectName(QStringLiteral("stampsBody"));
    auto* progress = new QWidget(_body);
    progress->setObjectName(QStringLiteral("stampsProgress"));
    auto* progressLayout = new QVBoxLayout(progress);
    progressLayout->addWidget(
        new CircularProgressIndicator(CustomTheme::teal, CustomTheme::border, 4, progress), 0,
        Qt::AlignHCenter | Qt::AlignTop);
    auto* empty = new PlainLabel(s.noResult(), _body);
    empty->setObjectName(QStringLiteral("stampsEmpty"));
    empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    empty->setStyleSheet(QStringLiteral("font-size: 18px; color: #333333; padding-top: 24px;"));
    _scroll = new QScrollArea(_body);
    _scroll->setObjectName(QStringLiteral("stampsList"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    auto* cards = new QWidget(_scroll);
    cards->setObjectName(QStringLiteral("stampsCards"));
    _cards = new QVBoxLayout(cards);
    // Room under the last card, so that the floating button never hides it.
    _cards->setContentsMargins(0, 0, 0, kStampsUploadHeight + 2 * kStampsUploadMargin);
    _cards->setSpacing(10);
    // The stretch stays the last item: it pushes the cards to the top, and redraw() counts on it
    // when it clears and refills the layout.
    _cards->addStretch(1);
    _scroll->setWidget(cards);
    // The order of insertion gives the indexes redraw() uses: 0 for progress, 1 for the empty
    // text, 2 for the cards.
    _body->addWidget(progress);
    _body->addWidget(empty);
    _body->addWidget(_scroll);
    areaLayout->addWidget(_body);
    layout->addWidget(_listArea, 1);

    // The button is a child of the list area but in no layout, which lets it float over the pages;
    // placeUploadButton() sets its geometry by hand.
    auto* upload = new MainActionButtonWithIconWidget(
        s.upload(), QStringLiteral("assets/icones/upload.svg"),
        [this] { auto uploading = _onUploadPressed(); }, true, false, _listArea);
    upload->setObjectName(QStringLiteral("stampsUploadButton"));
    _upload = upload;
    redraw();
}

BarcodeAuditErrorListWidget::~BarcodeAuditErrorListWidget() = default;

bool BarcodeAuditErrorListWidget::event(QEvent* event) {
    // Loaded once, after the first frame.
    if (event->type() == QEvent::Show && !_firstShown) {
        _firstShown = true;
        // Queued, so that the load starts from the event loop once this show event has been
        // handled.
        QMetaObject::invokeMethod(
            this, [this] { auto loading = _loadBarcodeAuditsNotSynchronizedFromLocalDb(); },
            Qt::QueuedConnection);
    }
    return QWidget::event(event);
}

void BarcodeAuditErrorListWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeUploadButton();
}

void BarcodeAuditErrorListWidget::placeUploadButton() {
    // In a list area of 400 by 500 the button is 260 wide at x 70, y 424; at a width of 200 it
    // shrinks to 168, keeping 16 on each side.
    const int width = std::min(kStampsUploadWidth, _listArea->width() - 2 * kStampsUploadMargin);
    _upload->setGeometry((_listArea->width() - width) / 2,
                         _listArea->height() - kStampsUploadHeight - kStampsUploadMargin, width,
                         kStampsUploadHeight);
    _upload->raise();
}

void BarcodeAuditErrorListWidget::setIsLoading(bool loading) {
    _loading = loading;
    redraw();
}

void BarcodeAuditErrorListWidget::setIsUploading(bool uploading) {
    _uploading = uploading;
    redraw();
}

void BarcodeAuditErrorListWidget::redraw() {
    // Stops at one item, the trailing stretch. takeAt() gives up the layout item without deleting
    // its widget, so both are deleted here.
    while (_cards->count() > 1) {
        QLayoutItem* item = _cards->takeAt(0);
        delete item->widget();
        delete item;
    }
    // Progress wins over the stamps, and no card is built until both flags are down.
    if (_loading || _uploading) {
        _body->setCurrentIndex(0);
    } else if (_stamps.empty()) {
        _body->setCurrentIndex(1);
    } else {
        for (std::size_t i = 0; i < _stamps.size(); ++i)
            _cards->insertWidget(int(i), new BarcodeAuditStatusWidget(_stamps[i]));
        _body->setCurrentIndex(2);
    }
    placeUploadButton();
}

QCoro::Task<> BarcodeAuditErrorListWidget::_loadBarcodeAuditsNotSynchronizedFromLocalDb() {
    if (_loading)
        co_return;
    QPointer<BarcodeAuditErrorListWidget> self(this);
    _stamps.clear();
    setIsLoading(true);
    // The answer goes to a local first, because the widget may be gone when the wait ends; after a
    // failed read it stays empty and the empty page shows.
    std::vector<BarcodeAudit> found;
    // This copy keeps the repository alive during the wait even if the widget and its services are
    // destroyed.
    const std::shared_ptr<BarcodeAuditRepositoryInterface> repository = _services.localStamps;
    try {
        auto finding = repository->findNotSynchronized();
        found = co_await finding;
    } catch (const std::exception& error) {
        // An empty list says enough.
        log::w("BarcodeAuditErrorList - the unsent stamps could not be read", error.what());
    }
    if (!self)
        co_return;
    // Stored before the flag drops, since setIsLoading(false) redraws from _stamps.
    _stamps = std::move(found);
    setIsLoading(false);
    emit loaded();
}

QCoro::Task<> BarcodeAuditErrorListWidget::_onReloadPressed() {
    auto loading = _loadBarcodeAuditsNotSynchronizedFromLocalDb();
    co_await loading;
}

QCoro::Task<> BarcodeAuditErrorListWidget::_onUploadPressed() {
    if (_uploading)
        co_return;
    QPointer<BarcodeAuditErrorListWidget> self(this);
    setIsUploading(true);
    const std::shared_ptr<SynchronizationManager> synchronization = _services.synchronization;
    try {
        // What is left is what the reload shows; the cards tell what happened.
        auto uploading = synchronization->uploadBarcodeAudit();
        (void)co_await uploading;
    } catch (const std::exception& error) {
        log::w("BarcodeAuditErrorList - the upload failed", error.what());
    }
    if (!self)
        co_return;
    // The load is started before the upload flag drops: _loading is then already set if the read
    // has to wait, so the progress circle stays without showing the old cards in between.
    auto loading = _loadBarcodeAuditsNotSynchronizedFromLocalDb();
    setIsUploading(false);
    emit uploaded();
}

} // namespace quorvel
