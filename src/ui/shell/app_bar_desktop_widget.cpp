/*
 * Builds a fixed-height bar and keeps its date and time labels current. The constructor lays out
 * title, version and clock in a row, while the logo stays outside that layout and is centred by
 * hand at each resize. A one-second timer from the given source calls tick, which reads the given
 * clock into _time and lets showTime turn it into text. The labels must exist before showTime
 * runs, and it runs once before the timer starts, so the bar has its text from the start.
 */
#include "ui/shell/app_bar_desktop_widget.h"

#include "core/platform/clock.h"
#include "core/platform/timer_source.h"
#include "ui/common/app_version_widget.h"
#include "ui/common/plain_label.h"
#include "ui/common/svg_icon.h"
#include "ui/l10n/date_format.h"
#include "ui/l10n/localization.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace quorvel {

namespace {

// The clock counts microseconds and Qt takes milliseconds, so the division drops the remainder:
// 1,500,999 becomes 1,500.
QDateTime appBarLocalTime(const Clock& clock) {
    return QDateTime::fromMSecsSinceEpoch(clock.nowMicros() / 1000, Qt::LocalTime);
}

QLabel* makeAppBarLabel(QWidget* parent, const char* objectName, int pixelSize, bool bold) {
    auto* label = new PlainLabel(parent);
    label->setObjectName(QString::fromLatin1(objectName));
    // Line height 1.0: no leading above or below the text.
    label->setStyleSheet(QStringLiteral("color: white; font-size: %1px; font-weight: %2; padding: 0px;")
                             .arg(pixelSize)
                             .arg(bold ? QStringLiteral("bold") : QStringLiteral("normal")));
    return label;
}

} // namespace

// The time is read through _clock because the parameter is already moved from; this relies on
// _clock being declared before _time in the class.
AppBarDesktopWidget::AppBarDesktopWidget(std::shared_ptr<Clock> clock, std::shared_ptr<TimerSource> timers,
                                         QWidget* parent)
    : QWidget(parent), _clock(std::move(clock)), _timers(std::move(timers)), _time(appBarLocalTime(*_clock)) {
    setObjectName(QStringLiteral("appBarDesktop"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const S s = S::of(this);

    auto* leading = new QWidget(this);
    leading->setObjectName(QStringLiteral("appBarLeading"));
    leading->setFixedWidth(kLeadingWidth);
    auto* leadingLayout = new QHBoxLayout(leading);
    leadingLayout->setContentsMargins(10, 0, 0, 0);
    leadingLayout->setSpacing(0);
    QLabel* title = makeAppBarLabel(leading, "appBarTitle", 30, false);
    title->setText(s.pageLoginTitle());
    leadingLayout->addWidget(title);
    leadingLayout->addSpacing(20);
    auto* version = new AppVersionWidget(leading);
    // High enough for its rounded outline to close into a pill.
    version->setMinimumHeight(30);
    leadingLayout->addWidget(version, 0, Qt::AlignVCenter);
    leadingLayout->addStretch(1);

    // Kept out of the row, where the unequal widths of the leading block and the clock would push
    // it off centre. placeLogo uses the size that adjustSize gives it here.
    _logo = new PlainLabel(this);
    _logo->setObjectName(QStringLiteral("appBarLogo"));
    _logo->setPixmap(svg_icon::pixmap(QStringLiteral("assets/logos/logo_vantorra.svg"), kLogoHeight,
                                      CustomTheme::white, devicePixelRatioF()));
    _logo->adjustSize();

    _date = makeAppBarLabel(this, "clockDate", 26, false);
    _clockTime = makeAppBarLabel(this, "clockTime", 26, true);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, kClockRightMargin, 0);
    layout->setSpacing(0);
    layout->addWidget(leading);
    layout->addStretch(1);
    layout->addWidget(_date);
    layout->addWidget(_clockTime);

    showTime();
    initClockTimer();
}

AppBarDesktopWidget::~AppBarDesktopWidget() = default;

QSize AppBarDesktopWidget::sizeHint() const {
    return {QWIDGETSIZE_MAX, kHeight};
}

// No separator is added, since the date label's text already ends with " - ".
QString AppBarDesktopWidget::clockText() const {
    return _date->text() + _clockTime->text();
}

// Does nothing while the timer is active; otherwise a new timer replaces the old one.
void AppBarDesktopWidget::initClockTimer() {
    if (_timer && _timer->isActive())
        return;
    _timer = _timers->createTimer();
    connect(_timer.get(), &Timer::timeout, this, &AppBarDesktopWidget::tick);
    _timer->start(std::chrono::seconds(1), false);
}

void AppBarDesktopWidget::tick() {
    _time = appBarLocalTime(*_clock);
    showTime();
}

void AppBarDesktopWidget::showTime() {
    const S s = S::of(this);
    // The separator belongs to the date label, so it is drawn in normal weight and only the time
    // is bold.
    const QString date = DateFormat(s.date()).format(_time) + QStringLiteral(" - ");
    const QString time = DateFormat(s.time()).format(_time);
    // Only the clock's labels change, and only when their text does.
    if (_date->text() != date)
        _date->setText(date);
    if (_clockTime->text() != time)
        _clockTime->setText(time);
}

// Centres by integer halves: in a bar 1280 by 60, a logo of 200 by 35 lands at 540, 12.
void AppBarDesktopWidget::placeLogo() {
    _logo->move((width() - _logo->width()) / 2, (height() - _logo->height()) / 2);
}

void AppBarDesktopWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeLogo();
}

void AppBarDesktopWidget::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), CustomTheme::topBarDark);
}

} // namespace quorvel
