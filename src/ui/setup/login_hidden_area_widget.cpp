/*
 * Turns left presses on the logo into taps for a LoginTapCounter, and draws the taps still needed
 * beside the logo. The counter holds the state: its countChanged signal refreshes the figure, and
 * its secretCodeAsked signal is passed on as this widget's own. The widget decides nothing about
 * when the code is due.
 */
#include "ui/setup/login_hidden_area_widget.h"

#include "ui/common/plain_label.h"
#include "ui/common/svg_icon.h"
#include "ui/setup/login_tap_counter.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace quorvel {

namespace {

constexpr int kCountdownPixelSize = 32;
const QString kPoweredByLogo = QStringLiteral("assets/logos/logo_poweredby_vantorra.svg");

} // namespace

LoginHiddenAreaWidget::LoginHiddenAreaWidget(std::shared_ptr<TimerSource> timers, QWidget* parent)
    : QWidget(parent), _counter(new LoginTapCounter(std::move(timers), this)), _logo(new PlainLabel(this)),
      _countdown(new PlainLabel(this)) {
    setObjectName(QStringLiteral("hiddenArea"));
    _logo->setObjectName(QStringLiteral("poweredByLogo"));
    _logo->setAlignment(Qt::AlignCenter);
    _countdown->setObjectName(QStringLiteral("hiddenAreaCountdown"));
    QFont figures = _countdown->font();
    figures.setPixelSize(kCountdownPixelSize);
    figures.setBold(true);
    _countdown->setFont(figures);
    _countdown->setStyleSheet(QStringLiteral("color: %1;").arg(CustomTheme::textDark.name()));
    _countdown->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    // Room for the figure is kept, so the logo does not move when it appears.
    _countdown->setFixedWidth(QFontMetrics(figures).horizontalAdvance(QStringLiteral("00")));
    // Both labels let the mouse through, so a press on the logo or the figure reaches this
    // widget's mousePressEvent and counts as a tap.
    _countdown->setAttribute(Qt::WA_TransparentForMouseEvents);
    _logo->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // An empty space on the left matches the figure's width and the 12 pixels between logo and
    // figure on the right, which keeps the logo in the middle of the row.
    row->addSpacing(_countdown->width() + 12);
    row->addWidget(_logo);
    row->addWidget(_countdown);

    connect(_counter, &LoginTapCounter::countChanged, this, [this] { showCountdown(); });
    connect(_counter, &LoginTapCounter::secretCodeAsked, this, &LoginHiddenAreaWidget::secretCodeAsked);
    showCountdown();
    // _logoHeight starts at 0, so this call passes the check for an unchanged height and draws the
    // first logo.
    setLogoHeight(40);
}

void LoginHiddenAreaWidget::setLogoHeight(int height) {
    // The login form calls this on each resize; an unchanged height saves drawing the picture
    // again.
    if (height == _logoHeight)
        return;
    _logoHeight = height;
    _logo->setPixmap(svg_icon::pixmap(kPoweredByLogo, height, CustomTheme::textDark, devicePixelRatioF()));
}

void LoginHiddenAreaWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        _counter->onHiddenAreaTap();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void LoginHiddenAreaWidget::showCountdown() {
    const int left = _counter->countdown();
    // After six taps countdown gives 0 and the label is empty; after the eighth it gives 2, which
    // is drawn.
    _countdown->setText(left > 0 ? QString::number(left) : QString());
}

} // namespace quorvel
