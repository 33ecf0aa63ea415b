/*
 * Builds a half-ring gauge with a total inside it and two count lines below. The constructor fixes
 * both shares, and buildChart turns them into pie slices and stores the series that applySizes
 * later scales. The constructor calls applySizes last because it needs the chart view, the series
 * and both labels. After that, show, parent-change and resize events bring it back to fit the
 * gauge to the width at hand, while the shares and texts stay as built.
 */
#include "ui/setup/all_counters_widget.h"

#include "ui/common/plain_label.h"
#include "ui/common/responsive_layout.h"
#include "ui/l10n/s.h"
#include "ui/setup/count_ticket_widget.h"
#include "ui/theme/custom_theme.h"

#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsLayout>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// Pen width of the slice borders, in pixels; drawn in the card's colour, it becomes the visible
// gap between two sections.
constexpr int kCounterSliceSpace = 3;
constexpr int kCounterAnimationMs = 150;
constexpr int kCounterLineSpacing = 8;
// The lower half of the circle: an invisible section as large as the two visible ones together.
constexpr double kCounterHiddenHalf = 50;

// The card the gauge stands on; the slice borders take its colour so that they read as gaps.
const QColor& counterCardColour() {
    return CustomTheme::white;
}

// Label texts sit over the chart and let mouse events through, like the chart view under them. The
// object name is what style sheets and lookups can find the label by.
QLabel* counterText(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new PlainLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

// Both counts become doubles before the division, since an integer division would give 0 for every
// partial share. 50 of 200 gives 25; 250 of 200 is held at 100 and a negative count at 0. A total
// below 1 returns before the division.
double AllCountersWidget::scannedShareOf(std::int64_t total, std::int64_t scanned) {
    if (total < 1)
        return 0;
    return std::clamp(static_cast<double>(scanned) / static_cast<double>(total), 0.0, 1.0) * 100;
}

// The remaining share is computed from the scanned one, so _scannedShare must stay declared before
// _remainingShare: members are initialised in declaration order. With a total of 0 the shares are
// 0 and 100, which gives a wholly light ring.
AllCountersWidget::AllCountersWidget(std::int64_t total, std::int64_t scanned, QWidget* parent)
    : QWidget(parent), _scannedShare(scannedShareOf(total, scanned)), _remainingShare(100 - _scannedShare),
      _chartWindow(new QWidget(this)) {
    setObjectName(QStringLiteral("allCounters"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Messages are looked up from the parent, and a default S serves when none is found there, so
    // the widget can also be built without a parent.
    const S messages = S::maybeOf(parent).value_or(S{});

    // The chart is laid out whole and seen through this window on its upper part only.
    _chartWindow->setObjectName(QStringLiteral("allCountersChart"));
    // buildChart also sets _series, which applySizes dereferences. The view takes ownership of the
    // chart.
    _view = new QChartView(buildChart(), _chartWindow);
    _view->setObjectName(QStringLiteral("allCountersChartView"));
    _view->setRenderHint(QPainter::Antialiasing);
    _view->setFrameShape(QFrame::NoFrame);
    _view->setStyleSheet(QStringLiteral("background: transparent;"));
    _view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _view->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Nothing to press: no Tab stop.
    _view->setFocusPolicy(Qt::NoFocus);
    // Both labels are created after the view, as its siblings, so that they are stacked above it;
    // created earlier they would lie under the chart.
    _totalLabel = counterText(messages.validateDownloadTicketsTotal(),
                              QStringLiteral("allCountersTotalLabel"), _chartWindow);
    _total = counterText(QString::number(total), QStringLiteral("allCountersTotal"), _chartWindow);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kCounterLineSpacing);
    layout->addWidget(_chartWindow, 0, Qt::AlignHCenter);
    auto* scannedLine = new CountTicketWidget(
        QString::number(scanned), messages.validateDownloadTicketsScanned(static_cast<int>(scanned)),
        scannedColour, this);
    scannedLine->setObjectName(QStringLiteral("scannedCount"));
    auto* remainingLine = new CountTicketWidget(QString::number(total - scanned),
                                                messages.validateDownloadTickets(), remainingColour, this);
    remainingLine->setObjectName(QStringLiteral("remainingCount"));
    layout->addWidget(scannedLine);
    layout->addWidget(remainingLine);
    // Gives the gauge a first size before any event arrives; everything applySizes touches exists
    // by now.
    applySizes();
}

// Halves the two shares and adds the hidden 50, so the three values sum to 100 and fill the
// circle. A scanned share of 25 gives 12.5, 37.5 and 50: the dark section then spans 45 of the 180
// visible degrees.
QChart* AllCountersWidget::buildChart() {
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    // The layout has margins of its own besides the chart's; both go to 0 so that the pie is
    // measured against the whole square.
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setBackgroundRoundness(0);
    chart->setAnimationOptions(QChart::SeriesAnimations);
    chart->setAnimationDuration(kCounterAnimationMs);
    chart->setAnimationEasingCurve(QEasingCurve(QEasingCurve::Linear));

    _series = new QPieSeries;
    _series->setObjectName(QStringLiteral("allCountersSeries"));
    // From the left over the top: the visible half is the upper one.
    _series->setPieStartAngle(-90);
    // Angles run clockwise from the top, so 270 closes the full turn begun at -90. The first two
    // sections fill -90 to 90, and the hidden one 90 to 270, the lower half.
    _series->setPieEndAngle(270);
    const struct {
        double value;
        QColor colour;
    } sections[] = {{_scannedShare / 2, scannedColour},
                    {_remainingShare / 2, remainingColour},
                    {kCounterHiddenHalf, counterCardColour()}};
    for (const auto& section : sections)
        _series->append(QString(), section.value);
    chart->addSeries(_series);
    // After the chart's theme has dressed the slices.
    const QList<QPieSlice*> slices = _series->slices();
    // Slices come back in the order they were appended, so index i names the same section in both
    // lists. An empty section gets pen width 0 instead of 3, so that a share of nothing leaves no
    // wide gap at the ring's end.
    for (qsizetype i = 0; i < slices.size(); ++i) {
        slices[i]->setBrush(sections[i].colour);
        // Every border in the card's colour, the hidden half's too, so that no edge shows where the ring
        // ends.
        slices[i]->setPen(QPen(counterCardColour(), sections[i].value > 0 ? kCounterSliceSpace : 0));
    }
    return chart;
}

// Both events can change which width applySizes reads without a resize: once shown, the widget's
// own width counts, and a new parent can mean another window.
bool AllCountersWidget::event(QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
        applySizes();
    return QWidget::event(event);
}

void AllCountersWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applySizes();
}

// Picks the width on offer, derives the sizes from it and places the chart and labels. Before the
// widget is created and visible its own width is just a default, so the window's width stands in;
// a widget that is its own window offers 0 then.
void AllCountersWidget::applySizes() {
    const int offered = width() > 0 && testAttribute(Qt::WA_WState_Created) && isVisible()
                            ? width()
                            : (window() != this ? window()->width() : 0);
    const CounterChartSizes sizes = gauge_sizes::chartFor(offered, ResponsiveLayout::isMobile(this));
    // Setting the fixed size and updating the geometry below can cause another resize event; it
    // ends here when the diameter has not changed, which stops the cycle.
    if (sizes.diameter == _sizes.diameter && _view->width() > 0)
        return;
    _sizes = sizes;
    const int diameter = static_cast<int>(std::lround(sizes.diameter));
    const int visible = static_cast<int>(std::lround(sizes.visibleHeight()));
    // The window is as wide as the circle but only as high as its visible part, and it clips the
    // square view placed at its top.
    _chartWindow->setFixedSize(diameter, visible);
    _view->setGeometry(0, 0, diameter, diameter);
    // The ring ends 6 inside the circle; both sizes are shares of the chart's radius.
    const double radius = sizes.diameter / 2;
    // The series takes sizes as fractions of the radius, at most 1. With a diameter of 200, a hole
    // radius of 70 and a thickness of 24, the pie size is 0.94 and the hole 0.7.
    _series->setPieSize(std::min((sizes.holeRadius + sizes.ringThickness) / radius, 1.0));
    _series->setHoleSize(sizes.holeRadius / radius);

    QFont labelFont = font();
    labelFont.setPixelSize(static_cast<int>(std::lround(sizes.totalLabelFontSize)));
    labelFont.setBold(true);
    _totalLabel->setFont(labelFont);
    _totalLabel->setStyleSheet(QStringLiteral("color: %1;").arg(CustomTheme::textDark.name()));
    QFont totalFont = font();
    totalFont.setPixelSize(static_cast<int>(std::lround(sizes.totalFontSize)));
    totalFont.setBold(true);
    _total->setFont(totalFont);
    _total->setStyleSheet(QStringLiteral("color: %1;").arg(CustomTheme::textDark.name()));
    // Inside the ring, just above the centre of the circle: the label over the number.
    const int totalHeight = _total->sizeHint().height();
    // The heights are read after the fonts are set, since the size hints follow from them.
    const int labelHeight = _totalLabel->sizeHint().height();
    const int inner = static_cast<int>(std::floor(sizes.holeRadius * 2));
    // Centres the box of the hole's width: a diameter of 200 and a hole radius of 70 give a width
    // of 140 starting at 30.
    const int innerLeft = (diameter - inner) / 2;
    // The number rests on the lower edge of the visible part and the label on top of it. With 100
    // visible, a number 30 high starts at 70 and a label 20 high at 50.
    _total->setGeometry(innerLeft, visible - totalHeight, inner, totalHeight);
    _totalLabel->setGeometry(innerLeft, visible - totalHeight - labelHeight, inner, labelHeight);
    updateGeometry();
}

} // namespace quorvel
