/*
 * Sums up the chosen configuration in a box that folds open and shut. The data is either handed in
 * or read asynchronously after the first show, with a ring in its place meanwhile. Loading,
 * expansion and the stored summary are the whole state, and a change to them ends in _rebuild(),
 * which throws the content away and builds it anew from that state. The height is worked out
 * separately, so a new limit needs no rebuild.
 */
#include "ui/shell/all_access_config_resume_widget.h"

#include "core/application/persistence/settings_manager.h"
#include "core/application/service/config_resume.h"
#include "ui/common/control_scroll_area.h"
#include "ui/common/plain_label.h"
#include "ui/common/responsive_layout.h"
#include "ui/common/svg_icon.h"
#include "ui/common/tab_stops.h"
#include "ui/l10n/s.h"
#include "ui/setup/access_config_choice_widget.h"
#include "ui/setup/gate_choice_widget.h"
#include "ui/shell/circular_progress_indicator.h"
#include "ui/shell/menu_events_widget.h"
#include "ui/theme/custom_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace {

constexpr int kResumeArrowBox = 40;

} // namespace

// Delegates with no summary, so the box starts out loading. The services are stored after the
// first build, which does not need them; having them is what lets event() start the read.
AllAccessConfigResumeWidget::AllAccessConfigResumeWidget(Services services,
                                                         std::function<void(bool expanded)> onExpandedChanged,
                                                         bool expanded, QWidget* parent)
    : AllAccessConfigResumeWidget(std::nullopt, std::move(onExpandedChanged), expanded, parent) {
    _services = std::move(services);
}

// With a summary given, it is shown at once and, as the services stay unset, no read is ever
// started. Without one, the box shows the ring.
AllAccessConfigResumeWidget::AllAccessConfigResumeWidget(std::optional<ConfigResume> resume,
                                                         std::function<void(bool expanded)> onExpandedChanged,
                                                         bool expanded, QWidget* parent)
    : QFrame(parent), _onExpandedChanged(std::move(onExpandedChanged)), _expanded(expanded),
      _loading(!resume), _resume(std::move(resume)) {
    setObjectName(QStringLiteral("allAccessConfigResume"));
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(8, 0, 8, 0);
    _layout->setSpacing(0);
    _rebuild();
}

bool AllAccessConfigResumeWidget::event(QEvent* event) {
    // The flag is set before the call is queued, so the read is asked for once in the widget's
    // life, and hiding and showing it again does not repeat it.
    if (event->type() == QEvent::Show && _services && !_asked) {
        _asked = true;
        // Queued so that the show event is finished before the read rebuilds the content. Having
        // this widget as context drops the call if the widget is gone by then. The task object
        // ends with the lambda, but the coroutine itself carries on.
        QMetaObject::invokeMethod(
            this, [this] { auto read = _getSelectedEvents(); }, Qt::QueuedConnection);
    }
    return QFrame::event(event);
}

QCoro::Task<> AllAccessConfigResumeWidget::_getSelectedEvents() {
    // The widget may be deleted while the read is suspended, so after the await no member may be
    // touched before this pointer has been checked.
    QPointer<AllAccessConfigResumeWidget> self(this);
    setIsLoading(true);
    // Lives in the coroutine's frame, so the loader outlasts the suspended read even if the widget
    // does not.
    const ConfigResumeLoader loader(
        {_services->chosenZone,
         _services->chosenGate,
         {_services->chosenEvents.localEvents, _services->chosenEvents.localZoneEvents,
          _services->chosenEvents.localShows}});
    auto reading = loader.load(_services->chosenEvents.settings->getDownloadByShowAsked());
    ConfigResume resume = co_await reading;
    if (!self)
        co_return;
    setResume(std::move(resume));
}

// The summary is stored first because setIsLoading() rebuilds at once and draws what it finds. In
// the other order the old summary, or the placeholder, would be built.
void AllAccessConfigResumeWidget::setResume(ConfigResume resume) {
    _resume = std::move(resume);
    setIsLoading(false);
}

// Rebuilds even if the flag keeps its value; setResume() relies on this to show a new summary when
// nothing was loading.
void AllAccessConfigResumeWidget::setIsLoading(bool loading) {
    _loading = loading;
    _rebuild();
}

// Meant for the owner, so unlike _onTap() it does not report the change back, and an owner that
// calls it from its own callback starts no loop.
void AllAccessConfigResumeWidget::setExpanded(bool expanded) {
    if (expanded == _expanded)
        return;
    _expanded = expanded;
    _rebuild();
}

// Changes the height alone and keeps the content, along with the scroll position and focus in it.
void AllAccessConfigResumeWidget::setHeightLimit(int limit) {
    if (limit == _heightLimit)
        return;
    _heightLimit = limit;
    _applyHeight();
}

void AllAccessConfigResumeWidget::_applyHeight() {
    // The limit can shorten the open box but never stretch it, and the folded box ignores it. When
    // it cuts in, the list scrolls in the space left.
    setFixedHeight(_expanded ? std::min(expandedHeight, _heightLimit) : collapsedHeight);
}

// State and content are already new when the owner is told, so it can read the new height from the
// callback. The callback may be empty.
void AllAccessConfigResumeWidget::_onTap() {
    _expanded = !_expanded;
    _rebuild();
    if (_onExpandedChanged)
        _onExpandedChanged(_expanded);
}

// Replaces the content as a whole instead of updating it. The old content is hidden at once but
// kept alive until its place in the Tab chain has been passed on.
void AllAccessConfigResumeWidget::_rebuild() {
    _applyHeight();
    QPointer<QWidget> old = _content;
    if (old) {
        // The header's own press may be what rebuilds.
        old->hide();
        // Deleting at once would destroy the button while its clicked signal is still being
        // delivered.
        old->deleteLater();
    }
    // Assigned before the parts are built, because _buildHeader() and _buildList() make their
    // widgets children of it.
    _content = new QWidget(this);
    _content->setObjectName(QStringLiteral("configResumeContent"));
    auto* layout = new QVBoxLayout(_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Loading wins over expansion: an open box keeps its full height but shows nothing except the
    // ring until the summary arrives.
    if (_loading) {
        auto* ring = new CircularProgressIndicator(CustomTheme::teal, CustomTheme::border, 4, _content);
        ring->setObjectName(QStringLiteral("configResumeLoading"));
        layout->addWidget(ring, 1, Qt::AlignCenter);
    } else {
        layout->addWidget(_buildHeader());
        if (_expanded) {
            auto* divider = new QFrame(_content);
            divider->setObjectName(QStringLiteral("configResumeDivider"));
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: %1;").arg(CustomTheme::border.name()));
            layout->addWidget(divider);
            layout->addWidget(_buildList(), 1);
        } else {
            layout->addStretch(1);
        }
    }
    _layout->addWidget(_content);
    // Made last, the new content would come last in the Tab chain (after the survey's answers).
    if (old)
        takeTabPlace(*old, *_content);
}

QWidget* AllAccessConfigResumeWidget::_buildHeader() {
    // A tap anywhere on the header flips the summary.
    auto* header = new QPushButton(_content);
    header->setObjectName(QStringLiteral("configResumeHeader"));
    header->setFlat(true);
    // Reachable by Tab, while a mouse press does not move the focus here.
    header->setFocusPolicy(Qt::TabFocus);
    header->setCursor(Qt::PointingHandCursor);
    // Equal to the folded box's height, so folding leaves exactly the header in view.
    header->setFixedHeight(collapsedHeight);
    header->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 0, 0, 0);
    auto* title = new PlainLabel(S::of(this).myConfig(), header);
    title->setObjectName(QStringLiteral("configResumeTitle"));
    QFont font = title->font();
    font.setPixelSize(qRound(ResponsiveLayout::getResponsiveFontSize(this, 18)));
    font.setBold(true);
    title->setFont(font);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(CustomTheme::textDark.name()));
    auto* arrow = new PlainLabel(header);
    arrow->setObjectName(_expanded ? QStringLiteral("configResumeArrowUp")
                                   : QStringLiteral("configResumeArrowDown"));
    arrow->setFixedSize(kResumeArrowBox, kResumeArrowBox);
    arrow->setAlignment(Qt::AlignCenter);
    arrow->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(CustomTheme::teal.name()));
    arrow->setPixmap(svg_icon::pixmap(_expanded ? QStringLiteral("assets/icones/arrow_up.svg")
                                                : QStringLiteral("assets/icones/arrow_down.svg"),
                                      24, CustomTheme::white, devicePixelRatioF()));
    row->addWidget(title, 1);
    row->addWidget(arrow);
    connect(header, &QPushButton::clicked, this, [this] { _onTap(); });
    return header;
}

QWidget* AllAccessConfigResumeWidget::_buildList() {
    auto* scroll = newControlScrollArea(_content);
    scroll->setObjectName(QStringLiteral("configResumeList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent, because the scroll area takes ownership in setWidget() below.
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("configResumeListBody"));
    // Only the list's own ground: the tiles keep their dark strips.
    list->setStyleSheet(QStringLiteral("QWidget#configResumeListBody { background: white; }"));
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(8);
    // Only a look at the configuration: its tiles change nothing. Until one is stored, a zone with no name.
    const ConfigResume shown = _resume.value_or(ConfigResume{});
    // Stands in when the summary has no zone, so the list still opens with a zone tile. The tile's
    // second argument is true in just that case.
    Zone placeholder;
    placeholder.id = "0";
    placeholder.name = "";
    // A tap on them does nothing, so neither does the keyboard: no Tab stops.
    auto* zone = new AccessConfigChoiceWidget(
        shown.zone.value_or(placeholder), !shown.zone, QString(), [](const Zone&) {}, list);
    zone->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(zone);
    // Unlike the zone, a missing gate gets no placeholder and its tile is left out.
    if (shown.gate) {
        auto* gate = new GateChoiceWidget(
            *shown.gate, false, QString(), [](const Gate&) {}, list);
        gate->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(gate);
    }
    layout->addWidget(new MenuEventsWidget(shown.chosen, list));
    // Keeps the tiles at the top when the scroll area is taller than they are, as the resizable
    // list is stretched to fill it.
    layout->addStretch(1);
    scroll->setWidget(list);
    return scroll;
}

void AllAccessConfigResumeWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // On mobile the box is a plain white area with neither border nor rounded corners.
    if (ResponsiveLayout::isMobile(this)) {
        painter.fillRect(rect(), CustomTheme::white);
        return;
    }
    QPainterPath box;
    // Half a pixel of inset keeps the border, drawn 1 wide and centred on the path, inside the
    // widget: at a width of 300 the path runs from 0.5 to 299.5 and the stroke covers 0 to 300.
    // Without it the outer half would be clipped.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    painter.fillPath(box, CustomTheme::white);
    painter.setPen(QPen(CustomTheme::border, 1));
    painter.drawPath(box);
}

} // namespace quorvel
