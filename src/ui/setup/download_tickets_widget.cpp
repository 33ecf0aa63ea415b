/*
 * Draws the progress of one download run and turns its signals into navigation. The constructor
 * builds the page, connects the run and calls refresh() once; from then on each changed signal
 * redraws the heading, bars and event area from the run's state. The first showEvent() queues the
 * start, so construction alone downloads nothing. A failure opens a dialog whose buttons retry or
 * cancel, and a finished or cancelled run replaces this page through the Navigator.
 */
#include "ui/setup/download_tickets_widget.h"

#include "core/application/persistence/settings_manager.h"
#include "core/domain/repository/repository_interfaces.h"
#include "ui/common/breadcrumb_widget.h"
#include "ui/common/cancel_action_button_widget.h"
#include "ui/common/control_scroll_area.h"
#include "ui/common/dialog_text_label.h"
#include "ui/common/message_dialog.h"
#include "ui/common/plain_label.h"
#include "ui/common/responsive_layout.h"
#include "ui/l10n/localization.h"
#include "ui/setup/progress_download_widget.h"
#include "ui/shell/circular_progress_indicator.h"
#include "ui/shell/menu_events_widget.h"
#include "ui/shell/navigator.h"
#include "ui/shell/route_names.h"
#include "ui/theme/custom_theme.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace quorvel {

namespace {

using Part = DownloadTicketsRun::Part;

// One bar of the card: its download, its object name and its label for a count.
struct DownloadBarLook {
    Part part;
    const char* objectName;
    QString (S::*label)(int) const;
};

// Row i describes _bars[i]: the constructor and refresh() both index this table by the bar's
// position, so it needs as many rows as _bars, and moving a row moves its bar on the screen.
const std::array<DownloadBarLook, 7>& downloadBarLooks() {
    static const std::array<DownloadBarLook, 7> looks{{
        {Part::partners, "downloadBarPartners", &S::downloadPublishersLabel},
        {Part::shows, "downloadBarShows", &S::downloadShowsLabel},
        {Part::zoneRules, "downloadBarZoneRules", &S::downloadZoneRulesLabel},
        {Part::tickets, "downloadBarTickets", &S::downloadTicketsLabel},
        {Part::prices, "downloadBarPrices", &S::downloadPricesLabel},
        {Part::stamps, "downloadBarBarcodeAudits", &S::downloadBarcodeAuditsLabel},
        {Part::gatePrices, "downloadBarGatePrices", &S::downloadGatePricesLabel},
    }};
    return looks;
}

// Narrows a 64-bit count to the int a bar takes: 3,000,000,000 is shown as 2,147,483,647 and -1 as
// 0, where a bare cast could give a wrong number.
int clampedCount(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, INT_MAX));
}

// These sizes serve twice: placeCancelButton() places the button with them, and the page's bottom
// margin is 70 + 2 * 20 = 110, the button's height with a gap above and below it.
constexpr int kCancelWidth = 300;
constexpr int kCancelHeight = 70;
constexpr int kCancelMargin = 20;

} // namespace

DownloadTicketsWidget::DownloadTicketsWidget(Services services, std::optional<QDate> firstDay,
                                             std::optional<QDate> lastDay, QWidget* parent)
    : QWidget(parent), _services(std::move(services)), _run(new DownloadTicketsRun(firstDay, lastDay, this)) {
    setObjectName(QStringLiteral("downloadTicketsWidget"));
    // The whole frame: the card spans the width, the Cancel button sits in the corner.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const S s = S::maybeOf(parent).value_or(S{});

    auto* scroll = newControlScrollArea(this);
    scroll->setObjectName(QStringLiteral("downloadScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("downloadPage"));
    auto* column = new QVBoxLayout(page);
    // Room at the bottom so that the floating Cancel button never hides the last event.
    column->setContentsMargins(20, 20, 20, kCancelHeight + 2 * kCancelMargin);
    column->setSpacing(16);

    _breadcrumb = new BreadcrumbWidget({s.pageDownloadTitle()}, page);
    column->addWidget(_breadcrumb);

    auto* card = new QFrame(page);
    card->setObjectName(QStringLiteral("downloadProgressCard"));
    card->setStyleSheet(
        QStringLiteral("QFrame#downloadProgressCard { background: white; border: 1px solid %1;"
                       " border-radius: 10px; }")
            .arg(CustomTheme::border.name()));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(20, 16, 20, 16);
    cardColumn->setSpacing(8);
    _heading = new PlainLabel(card);
    _heading->setObjectName(QStringLiteral("downloadProgressHeading"));
    QFont headingFont = _heading->font();
    headingFont.setPixelSize(20);
    headingFont.setBold(true);
    _heading->setFont(headingFont);
    cardColumn->addWidget(_heading);
    for (std::size_t i = 0; i < _bars.size(); ++i) {
        const DownloadBarLook& look = downloadBarLooks()[i];
        _bars[i] = new ProgressDownloadWidget(0, 0, (s.*look.label)(0), CustomTheme::teal, card);
        _bars[i]->setObjectName(QString::fromLatin1(look.objectName));
        cardColumn->addWidget(_bars[i]);
    }
    column->addWidget(card);

    auto* divider = new QFrame(page);
    divider->setObjectName(QStringLiteral("downloadDivider"));
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(CustomTheme::border.name()));
    column->addWidget(divider);

    _eventsArea = new QWidget(page);
    _eventsLayout = new QVBoxLayout(_eventsArea);
    _eventsLayout->setContentsMargins(0, 0, 0, 0);
    // The ring holds the place of the event list until refresh() adds the list to this same layout
    // and hides the ring.
    _loadingRing = new CircularProgressIndicator(CustomTheme::teal, CustomTheme::border, 4, _eventsArea);
    _loadingRing->setObjectName(QStringLiteral("downloadEventsLoading"));
    _eventsLayout->addWidget(_loadingRing, 0, Qt::AlignHCenter);
    column->addWidget(_eventsArea);
    column->addStretch(1);
    scroll->setWidget(page);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // A child of the widget itself and in no layout, so it floats over the scroll area and stays
    // put while the page scrolls; placeCancelButton() gives its position.
    _cancelButton = new CancelActionButtonWidget(
        s.cancel(), [this] { _onTapCancelButton(); }, true, this);
    _cancelButton->setFixedSize(kCancelWidth, kCancelHeight);
    _cancelButton->raise();

    // Connected here, before showEvent() queues the start, so that no signal of the run is missed.
    connect(_run, &DownloadTicketsRun::changed, this, &DownloadTicketsWidget::refresh);
    connect(_run, &DownloadTicketsRun::failed, this, &DownloadTicketsWidget::_showDownloadErrorDialog);
    connect(_run, &DownloadTicketsRun::finished, this, &DownloadTicketsWidget::_onDownloadingDone);
    refresh();
}

// A widget can be shown more than once, but _started lets only the first time queue the run.
void DownloadTicketsWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeCancelButton();
    if (_started) {
        return;
    }
    _started = true;
    // The run begins once the first frame is drawn.
    QPointer<DownloadTicketsWidget> self(this);
    // Queued, so the start waits until control is back in the event loop instead of running inside
    // showEvent(); the QPointer makes it do nothing if the widget has gone by then.
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self) {
                auto start = self->_run->start();
            }
        },
        Qt::QueuedConnection);
}

void DownloadTicketsWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCancelButton();
}

// Puts the button at the bottom, centred on mobile and at the right otherwise: a wide widget of
// 1000 by 700 gives x = 1000 - 300 - 20 = 680 and y = 700 - 70 - 20 = 610, a mobile width of 400
// gives x = 50. In a widget too small for the button, the 0 keeps its top left corner in sight.
// The breadcrumb is switched here too, because this runs on every show and resize.
void DownloadTicketsWidget::placeCancelButton() {
    const bool mobile = ResponsiveLayout::isMobile(this);
    _breadcrumb->setVisible(!mobile);
    const int x = mobile ? (width() - kCancelWidth) / 2 : width() - kCancelWidth - kCancelMargin;
    _cancelButton->move(std::max(0, x), std::max(0, height() - kCancelHeight - kCancelMargin));
    _cancelButton->raise();
}

void DownloadTicketsWidget::refresh() {
    const S s = S::maybeOf(this).value_or(S{});
    _heading->setText(_run->anyTotalKnown() ? s.progressMessageDownload() : s.progressMessageBefore());
    for (std::size_t i = 0; i < _bars.size(); ++i) {
        const DownloadBarLook& look = downloadBarLooks()[i];
        const DownloadTicketsRun::Counter counter = _run->counter(look.part);
        const int current = clampedCount(counter.current);
        _bars[i]->setProgress(current, clampedCount(counter.total), (s.*look.label)(current));
    }
    // The event list waits until loading has been seen and is over. _readingSeen tells "not
    // loading yet" from "loading done", as isLoading() is false in both, and _eventsShown makes
    // sure the list is built once; later loading leaves it in place.
    if (_run->isLoading()) {
        _readingSeen = true;
    } else if (_readingSeen && !_eventsShown) {
        // The chosen events as this run stored them; a tap folds or unfolds them.
        _eventsShown = true;
        auto* events =
            new MenuEventsWidget(MenuEventsWidget::Services{_services.localEvents, _services.localZoneEvents,
                                                            _services.localShows, _services.settings},
                                 true, _eventsArea);
        _eventsLayout->addWidget(events);
    }
    _loadingRing->setVisible(!_eventsShown);
}

// A failure while a dialog is open adds no second one. Both buttons close the dialog first, so the
// next failure can be shown again.
void DownloadTicketsWidget::_showDownloadErrorDialog() {
    Navigator* navigator = Navigator::of(this);
    if (!navigator || _errorDialog) {
        return;
    }
    const S s = S::maybeOf(this).value_or(S{});
    auto* text = dialogTextLabel(_run->failure() == DownloadTicketsRun::Failure::repeatedBatch
                                     ? s.downloadRepeatedBatchMessage()
                                     : s.downloadErrorMessage(),
                                 QStringLiteral("downloadErrorText"));
    text->setAlignment(Qt::AlignCenter);
    QFont font = text->font();
    font.setPixelSize(20);
    text->setFont(font);
    _errorDialog =
        showMessage(this, s.warningTitle(), text,
                    {{s.cancel(), MessageButtonStyle::secondary, [this] { _onTapCancelDialogButton(); },
                      QStringLiteral("downloadCancelDialogButton")},
                     {s.retry(), MessageButtonStyle::main, [this] { _onTapRetryButton(); },
                      QStringLiteral("downloadRetryButton")}},
                    {.objectName = QStringLiteral("downloadErrorDialog"), .closeOnOutsideTap = false});
}

void DownloadTicketsWidget::closeErrorDialog() {
    if (Navigator* navigator = Navigator::of(this); navigator && _errorDialog) {
        navigator->closeDialog(_errorDialog);
    }
    // Cleared by hand rather than left to the dialog's deletion, because
    // _showDownloadErrorDialog() opens nothing while the pointer is set.
    _errorDialog.clear();
}

// The dialog goes before retry(), so that a failure raised at once finds _errorDialog empty and
// can be shown.
void DownloadTicketsWidget::_onTapRetryButton() {
    closeErrorDialog();
    _run->retry();
}

void DownloadTicketsWidget::_onTapCancelDialogButton() {
    closeErrorDialog();
    _onTapCancelButton();
}

// Serves both the floating button and the one in the dialog. The run is cancelled before the page
// is replaced, because the run is a child of this widget and goes with it.
void DownloadTicketsWidget::_onTapCancelButton() {
    _run->cancel();
    if (Navigator* navigator = Navigator::of(this)) {
        navigator->replaceWith(QString(RouteName::eventChoice));
    }
}

void DownloadTicketsWidget::_onDownloadingDone() {
    if (Navigator* navigator = Navigator::of(this)) {
        navigator->replaceWith(QString(RouteName::downloadedTicketsResume));
    }
}

} // namespace quorvel
