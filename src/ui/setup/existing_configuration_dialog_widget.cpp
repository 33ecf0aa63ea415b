/*
 * Builds the dialog that sums up the stored configuration and offers to delete or keep it. The
 * constructor hands the two buttons and an empty scroll area to the base class, then fills that
 * area with a message and a responsive body. The body comes from buildBody(), which may run
 * several times and so reads only the values copied into the members. It places the gauge, the
 * period line and the events section one under another or side by side. Heights follow the
 * contents up to a cap, beyond which the scroll areas take over.
 */
#include "ui/setup/existing_configuration_dialog_widget.h"

#include "ui/common/plain_label.h"
#include "ui/common/responsive_layout.h"
#include "ui/common/secondary_action_button_widget.h"
#include "ui/common/warning_action_button_widget.h"
#include "ui/l10n/date_format.h"
#include "ui/l10n/s.h"
#include "ui/setup/gauge_slot_widget.h"
#include "ui/theme/custom_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace {

constexpr int kExistingTextSize = 16;
constexpr int kExistingLineIndent = 16;
constexpr int kExistingLineGap = 8;
constexpr int kExistingShowsMaxHeight = 300;
constexpr int kExistingEventsMaxHeight = 200;
constexpr QSize kExistingButtonBox{400, 70};

// Falls back to a default S when none is found for the object, so texts can be asked for with a
// null parent too.
S existingConfigMessages(const QObject* position) {
    return S::maybeOf(position).value_or(S{});
}

// A scroll area as tall as what it holds, up to `maxHeight`; beyond, it scrolls.
class ExistingConfigScrollArea : public QScrollArea {
public:
    // The inner widget may come later through setInner(); the default maximum is Qt's own largest
    // size, so the height is then not capped.
    explicit ExistingConfigScrollArea(QWidget* inner = nullptr, int maxHeight = QWIDGETSIZE_MAX) {
        if (inner)
            setInner(inner);
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setMaximumHeight(maxHeight);
        // No Tab stop of its own: Tab goes to what it holds.
        setFocusPolicy(Qt::NoFocus);
        // Transparent on the dialog.
        viewport()->setAutoFillBackground(false);
    }
    void setInner(QWidget* inner) {
        setWidget(inner);
        // Must follow setWidget(), which switches the background filling of the widget on; in the
        // other order the column would be painted over the dialog's background.
        inner->setAutoFillBackground(false);
    }
    // With a maximum of 200, contents that ask for 90 give a height of 90, and contents that ask
    // for 640 give 200 and a scroll bar. Without an inner widget the hint is Qt's invalid size, -1
    // by -1.
    QSize sizeHint() const override {
        const QSize inner = widget() ? widget()->sizeHint() : QSize();
        return {inner.width(), std::min(inner.height(), maximumHeight())};
    }
    // Lets a layout squeeze the area below its contents, which then scroll instead of forcing the
    // dialog to grow.
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    // QScrollArea::setWidget() installs this filter on the inner widget, so no call of
    // installEventFilter() is needed. updateGeometry() makes the layout around the area ask for
    // sizeHint() again.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // What it holds changed its layout (a rebuild by layout kind): its own preferred size follows.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

// The box of a button of the action row: 400 x 70 when there is room, narrower when the window is.
class ExistingConfigButtonBox : public QWidget {
public:
    explicit ExistingConfigButtonBox(QWidget* button) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        button->setParent(this);
        // Drops any minimum size the button has set, so that the box alone decides the size and
        // the button fills it.
        button->setMinimumSize(0, 0);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(button);
        setMaximumSize(kExistingButtonBox);
        setFixedHeight(kExistingButtonBox.height());
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return kExistingButtonBox; }
    // The width can go from 120 up to the maximum of 400, while the height stays fixed at 70.
    QSize minimumSizeHint() const override { return {120, kExistingButtonBox.height()}; }
};

// Makes the wrapped labels of this dialog. Bold text takes the theme's dark colour and other text
// is black.
QLabel* existingConfigText(const QString& text, QWidget* parent, bool bold = false, bool italic = false) {
    auto* label = new PlainLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size: %1px; color: %2; background: transparent;%3%4")
                             .arg(kExistingTextSize)
                             .arg(bold ? CustomTheme::textDark.name() : QStringLiteral("black"))
                             .arg(bold ? QStringLiteral(" font-weight: bold;") : QString())
                             .arg(italic ? QStringLiteral(" font-style: italic;") : QString()));
    return label;
}

// Microseconds become milliseconds by whole division, so 1500999 gives 1500. The UTC flag goes
// along, so that a UTC value is shown in UTC and another one in local time.
QDateTime existingConfigDate(const DateTime& value) {
    return QDateTime::fromMSecsSinceEpoch(value.microsecondsSinceEpoch() / 1000,
                                          value.isUtc() ? Qt::UTC : Qt::LocalTime);
}

// A null item or one without a name still gives a line with the bare bullet, so there are as many
// lines as items, in the same order.
template <class Item> QStringList existingConfigBullets(const std::vector<std::shared_ptr<Item>>& items) {
    QStringList lines;
    for (const auto& item : items)
        lines.append(QStringLiteral("• ") +
                     (item && item->name ? QString::fromStdString(*item->name) : QString()));
    return lines;
}

DialogFrameWidget::Look existingConfigLook() {
    DialogFrameWidget::Look look;
    look.titleColor = QColor(Qt::black);
    look.actions = DialogFrameWidget::ActionsPlacement::spread;
    return look;
}

} // namespace

// The texts come from the parent because the arguments of the base class are evaluated before this
// widget exists. Delete is passed first and Keep second, and the base class receives them in that
// order. The scroll area starts empty, since the column needs members that are set only after the
// base class.
ExistingConfigurationDialogWidget::ExistingConfigurationDialogWidget(
    const DateTime& start, const DateTime& end, EventList events, ShowList shows, bool byShow, bool allEvents,
    std::function<void()> onKeep, std::function<void()> onDelete, bool sameZone, GaugeWidget::Services gauge,
    QWidget* parent)
    : DialogFrameWidget({new ExistingConfigButtonBox(new WarningActionButtonWidget(
                             existingConfigMessages(parent).delete_().toUpper(), std::move(onDelete))),
                         new ExistingConfigButtonBox(new SecondaryActionButtonWidget(
                             existingConfigMessages(parent).keep().toUpper(), std::move(onKeep)))},
                        existingConfigMessages(parent).existingConfigurationTitle(),
                        new ExistingConfigScrollArea, existingConfigLook(), parent),
      _start(start), _end(end), _events(std::move(events)), _shows(std::move(shows)), _byShow(byShow),
      _allEvents(allEvents), _gauge(std::move(gauge)) {
    setObjectName(QStringLiteral("existingConfigurationDialog"));
    // One Enter on Delete would wipe the downloaded tickets, events, gate and period: the focus opens on
    // Keep, and the gauge, built once the dialog is in its window, leaves it there.
    startFocusOn(findChild<SecondaryActionButtonWidget*>());
    // Both answers act (a wipe, or the résumé): Escape leaves the zone choice as it is.
    closeOnEscape();
    content()->setObjectName(QStringLiteral("existingConfigurationContent"));
    const S s = existingConfigMessages(parent);
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("existingConfigurationColumn"));
    auto* message = existingConfigText(
        sameZone ? s.existingConfigurationMessageSameZone() : s.existingConfigurationMessage(), column);
    message->setObjectName(QStringLiteral("existingConfigurationMessage"));
    message->setAlignment(Qt::AlignCenter);
    // The body is built by layout once the dialog is in its window, and again when the layout changes.
    _body = new ResponsiveLayout([this](QWidget* p) { return buildBody(true, p); },
                                 [this](QWidget* p) { return buildBody(false, p); },
                                 [this](QWidget* p) { return buildBody(false, p); }, column);
    _body->setObjectName(QStringLiteral("existingConfigurationBody"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(message);
    layout->addWidget(_body);
    layout->addStretch(1);
    // The cast holds because the constructor gave the base class an ExistingConfigScrollArea as
    // its content; another kind of content there would need a change here. The column is handed
    // over once it is filled.
    static_cast<ExistingConfigScrollArea*>(content())->setInner(column);
}

// Returns a new widget at each call and changes no member, so the responsive layout can call it
// whenever the layout kind changes. The gauge comes first when stacked, and at the right when
// there is room for two columns.
QWidget* ExistingConfigurationDialogWidget::buildBody(bool mobile, QWidget* parent) const {
    auto* body = new QWidget(parent);
    // A new key at every build: the gauge counts again whenever the body is rebuilt.
    auto* gauge = new GaugeSlotWidget(_gauge, QUuid::createUuid(), body);
    gauge->gauge()->setTabsTakeFocus(false);
    // As tall as the gauge asks, its tabs, ring and legend whole: the column scrolls when that is too much.
    gauge->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (mobile) {
        auto* layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(gauge);
        layout->addSpacing(10);
        layout->addWidget(buildPeriodLine(body));
        layout->addSpacing(15);
        layout->addWidget(buildEventsSection(body));
        return body;
    }
    auto* left = new QWidget(body);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    leftLayout->addWidget(buildPeriodLine(left));
    leftLayout->addSpacing(15);
    leftLayout->addWidget(buildEventsSection(left));
    leftLayout->addStretch(1);
    // Two thirds and one third of the row, whatever their contents ask.
    QSizePolicy leftPolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    leftPolicy.setHorizontalStretch(2);
    left->setSizePolicy(leftPolicy);
    // Replaces the Expanding width set above, which suits the stacked layout but would let the
    // gauge's own width weigh in the share.
    QSizePolicy gaugePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    gaugePolicy.setHorizontalStretch(1);
    gauge->setSizePolicy(gaugePolicy);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(left, 2, Qt::AlignTop);
    row->addWidget(gauge, 1, Qt::AlignTop);
    return body;
}

// Shows both ends of the period in the same localized date format.
QWidget* ExistingConfigurationDialogWidget::buildPeriodLine(QWidget* parent) const {
    const S s = existingConfigMessages(this);
    auto* line = new QWidget(parent);
    line->setObjectName(QStringLiteral("existingConfigurationPeriod"));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* label = existingConfigText(s.existingConfigurationPeriod() + s.colon(), line, true);
    // existingConfigText() turns wrapping on; the caption is kept on one line, and the dates take
    // the remaining width and wrap if needed.
    label->setWordWrap(false);
    const DateFormat format(s.date());
    auto* dates = existingConfigText(format.format(existingConfigDate(_start)) + QStringLiteral(" - ") +
                                         format.format(existingConfigDate(_end)),
                                     line);
    dates->setObjectName(QStringLiteral("existingConfigurationDates"));
    layout->addWidget(label, 0, Qt::AlignTop);
    layout->addWidget(dates, 1);
    return line;
}

// Lists the shows when _byShow is set, otherwise the events.
QWidget* ExistingConfigurationDialogWidget::buildEventsSection(QWidget* parent) const {
    const S s = existingConfigMessages(this);
    auto* section = new QWidget(parent);
    section->setObjectName(QStringLiteral("existingConfigurationEvents"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(existingConfigText(s.existingConfigurationEvents() + s.colon(), section, true));
    layout->addSpacing(10);
    // _allEvents counts only when the choice is by event: with both flags set, the shows are
    // listed. The single line replaces the list, so _events is not read here.
    if (!_byShow && _allEvents) {
        auto* all = existingConfigText(s.existingConfigurationAllEvents(), section, false, true);
        all->setObjectName(QStringLiteral("existingConfigurationLine"));
        all->setContentsMargins(kExistingLineIndent, 0, 0, 0);
        layout->addWidget(all);
        return section;
    }
    // Has no parent until the scroll area below takes it over.
    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(kExistingLineIndent, 0, 0, kExistingLineGap);
    listLayout->setSpacing(kExistingLineGap);
    for (const QString& text : _byShow ? existingConfigBullets(_shows) : existingConfigBullets(_events)) {
        auto* line = existingConfigText(text, list);
        line->setObjectName(QStringLiteral("existingConfigurationLine"));
        listLayout->addWidget(line);
    }
    // Shows get up to 300 pixels and events up to 200: a list 260 high is shown whole for shows
    // but scrolls for events.
    auto* scroll =
        new ExistingConfigScrollArea(list, _byShow ? kExistingShowsMaxHeight : kExistingEventsMaxHeight);
    scroll->setObjectName(QStringLiteral("existingConfigurationList"));
    layout->addWidget(scroll);
    return section;
}

QStringList ExistingConfigurationDialogWidget::listedLines() const {
    QStringList lines;
    // Found by the object name that buildEventsSection() gives to each line, so a renamed line
    // would drop out. The texts keep their bullet; the line for all events has none.
    for (const QLabel* line : findChildren<QLabel*>(QStringLiteral("existingConfigurationLine")))
        lines.append(line->text());
    return lines;
}

} // namespace quorvel
