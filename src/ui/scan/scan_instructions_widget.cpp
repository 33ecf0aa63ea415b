/*
 * Shows a picture above one block of rich text and builds both in rebuild, which runs at each show
 * and each resize, since the picture's size follows the widget's height. rebuild also stores
 * whether the layout is mobile, and paintEvent later picks its fill from that flag. Heights asked
 * by the layout go through a small table keyed by width, which is emptied whenever something that
 * could change them is rebuilt or changed.
 */
#include "ui/scan/scan_instructions_widget.h"

#include "ui/common/plain_label.h"
#include "ui/common/responsive_layout.h"
#include "ui/common/svg_icon.h"
#include "ui/l10n/s.h"
#include "ui/theme/custom_theme.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace quorvel {

ScanInstructionsWidget::ScanInstructionsWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("scanInstructions"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 0, 10, 10);
    _picture = new PlainLabel(this);
    _picture->setAlignment(Qt::AlignCenter);
    _text = new PlainLabel(this);
    _text->setObjectName(QStringLiteral("scanInstructionsText"));
    _text->setAlignment(Qt::AlignCenter);
    _text->setWordWrap(true);
    _text->setTextFormat(Qt::RichText);
    // Three equal stretches share the spare height above, between and below the picture and the
    // text.
    column->addStretch(1);
    column->addWidget(_picture);
    column->addStretch(1);
    column->addWidget(_text);
    column->addStretch(1);
}

void ScanInstructionsWidget::showEvent(QShowEvent* event) {
    rebuild();
    QWidget::showEvent(event);
}

void ScanInstructionsWidget::resizeEvent(QResizeEvent* event) {
    rebuild();
    QWidget::resizeEvent(event);
}

int ScanInstructionsWidget::heightForWidth(int width) const {
    if (auto found = _measured.constFind(width); found != _measured.constEnd()) {
        return *found;
    }
    // The table holds at most eight widths: a ninth distinct width empties it first, so it can't
    // grow while a window is dragged through many sizes.
    if (_measured.size() >= 8) {
        _measured.clear();
    }
    const int height = QWidget::heightForWidth(width);
    _measured.insert(width, height);
    return height;
}

// A new font, style or language can change how the text wraps, so heights measured before it no
// longer hold.
void ScanInstructionsWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::LanguageChange) {
        _measured.clear();
    }
    QWidget::changeEvent(event);
}

void ScanInstructionsWidget::rebuild() {
    _measured.clear();
    const S s = S::of(this);
    _mobile = ResponsiveLayout::isMobile(this);
    const QString asset = _mobile ? QStringLiteral("assets/images/scan_instruction_mobile.svg")
                                  : QStringLiteral("assets/images/scan_instruction_desktop.svg");
    // 200 pixels are kept for the text and margins: a height of 500 leaves 300 for the picture,
    // while a height of 150 leaves 0, which clears the picture below.
    const int pictureHeight = std::max(0, height() - 200);
    QSvgRenderer renderer(svg_icon::resourcePath(asset));
    if (renderer.isValid() && pictureHeight > 0) {
        const QSizeF natural = renderer.defaultSize();
        const qreal ratio = devicePixelRatioF();
        // The width follows the drawing's own proportions, then both sides are scaled to device
        // pixels. A 400 by 200 drawing at height 300 becomes 600 by 300, and 1200 by 600 pixels at
        // a ratio of 2.
        QPixmap image(QSize(int(pictureHeight * natural.width() / natural.height()), pictureHeight) * ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        // Painting has to end before the pixmap is altered and handed to the label.
        painter.end();
        // Set after painting, so the renderer fills the pixmap in device pixels; the label then
        // lays it out at its logical size, 600 by 300 in the example above.
        image.setDevicePixelRatio(ratio);
        _picture->setPixmap(image);
    } else {
        _picture->clear();
    }
    const QString dark = CustomTheme::textDark.name();
    if (_mobile) {
        const QString yellow = QStringLiteral("<b style=\"color:#FEB130\">%1</b>");
        // Only the opening tag goes through arg here, so a percent sign in a translation is never
        // taken for a placeholder. The translations are escaped because the label reads rich text.
        _text->setText(QStringLiteral("<span style=\"font-size:20px; color:%1\">").arg(dark) +
                       s.scanInstructionMessageStart().toHtmlEscaped() +
                       yellow.arg(s.scanInstructionMessageYellowBold().toHtmlEscaped()) +
                       s.scanInstructionMessageCenter().toHtmlEscaped() +
                       yellow.arg(s.scanInstructionMessageYellowBold2().toHtmlEscaped()) +
                       QStringLiteral("<b style=\"font-size:18px\">") +
                       s.scanInstructionMessageEnd().toHtmlEscaped() + QStringLiteral("</b></span>"));
    } else {
        // Both values are filled in one pass, so a "%1" inside the message would stay as it is.
        _text->setText(QStringLiteral("<b style=\"font-size:20px; color:%1\">%2</b>")
                           .arg(dark, s.scanInstructionMessageDesktop().toHtmlEscaped()));
    }
}

void ScanInstructionsWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), _mobile ? CustomTheme::background : CustomTheme::white);
}

} // namespace quorvel
