/*
 * Wraps a content widget in a window-filling dialog: the content at the back, a fading band over
 * its lower edge and, when asked for, a scan button on that band. The constructor makes the dialog
 * the parent of content and band, resizeEvent places them, and paintEvent colours the same area
 * below the top gap. The button and Escape both end in _close, which leaves the removal to the
 * navigator.
 */
#include "ui/scan/survey_dialog_widget.h"

#include "ui/common/main_action_button_widget.h"
#include "ui/common/responsive_layout.h"
#include "ui/l10n/s.h"
#include "ui/shell/navigator.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

namespace quorvel {

namespace {

const QColor surveyDialogFadeGrey{0xF3, 0xF4, 0xF6};

// The band under the content: transparent at its top, light grey at the bottom.
class SurveyDialogBand : public QWidget {
public:
    explicit SurveyDialogBand(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("surveyDialogBand"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient fade(0, 0, 0, height());
        // The same grey with zero alpha, so the opacity changes along the fade and the hue does
        // not.
        QColor clear = surveyDialogFadeGrey;
        clear.setAlpha(0);
        fade.setColorAt(0, clear);
        fade.setColorAt(1, surveyDialogFadeGrey);
        painter.fillRect(rect(), fade);
    }
};

} // namespace

SurveyDialogWidget::SurveyDialogWidget(QWidget* content, Options options, QWidget* parent)
    : QWidget(parent), _content(content), _options(std::move(options)) {
    setObjectName(QStringLiteral("surveyDialog"));
    setFocusPolicy(Qt::StrongFocus);
    _content->setParent(this);
    _band = new SurveyDialogBand(this);
    if (_options.withScanButton) {
        auto* scan = new MainActionButtonWidget(
            S::maybeOf(content).value_or(S{}).scan(), [this] { _close(); }, true, false, _band);
        scan->setObjectName(QStringLiteral("surveyDialogScanButton"));
        scan->setFixedSize(300, 70);
        _scan = scan;
    }
}

QSize SurveyDialogWidget::sizeHint() const {
    // The overlay that holds the dialog covers the window.
    if (!parentWidget()) {
        return {1 << 20, 1 << 20};
    }
    return parentWidget()->size() - QSize(2 * _options.inset, 2 * _options.inset);
}

void SurveyDialogWidget::_close() {
    if (auto* navigator = Navigator::of(this)) {
        navigator->closeDialog(this);
    }
}

void SurveyDialogWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && _options.escapeAllowed) {
        // Escape is taken even when the answer is no, so it does not travel on to the overlay,
        // which could close the dialog.
        event->accept();
        if (_options.escapeAllowed()) {
            _close();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void SurveyDialogWidget::resizeEvent(QResizeEvent*) {
    const QRect area = rect().adjusted(0, _options.topGap, 0, 0);
    _content->setGeometry(area);
    const int band = std::min(bandHeight, area.height());
    // QRect::bottom() is top + height - 1, hence the + 1: in a dialog 800 high with a gap of 200,
    // the area ends at 799 and the band starts at 680.
    _band->setGeometry(area.left(), area.bottom() + 1 - band, area.width(), band);
    _band->raise();
    if (_scan) {
        // Bottom centre on a phone, bottom right otherwise.
        const bool mobile = ResponsiveLayout::isMobile(this);
        // A band 360 wide puts the 300 wide button at x 30 on a phone; elsewhere a band 1000 wide
        // puts it at 680.
        const int x = mobile ? (_band->width() - _scan->width()) / 2 : _band->width() - _scan->width() - 20;
        const int y =
            mobile ? (_band->height() - _scan->height()) / 2 : _band->height() - _scan->height() - 20;
        _scan->move(std::max(0, x), std::max(0, y));
    }
}

void SurveyDialogWidget::paintEvent(QPaintEvent*) {
    // The free top shows the screen under the overlay's veil.
    QPainter(this).fillRect(rect().adjusted(0, _options.topGap, 0, 0), _options.background);
}

} // namespace quorvel
