/*
 * Builds a titled card once, in the constructor, with one of three bodies under the title: the
 * request to answer a waiting survey, a note that there are no entries, or a scrolling list of
 * entries. There is no way to change the entries later, so other data needs a new widget. The
 * constructor works out the font scale and hands it to the two helpers that build the request and
 * the rows. The card and its coloured header are painted by the widget itself, behind the child
 * labels.
 */
#include "ui/scan/survey_log_widget.h"

#include "ui/common/plain_label.h"
#include "ui/common/responsive_layout.h"
#include "ui/l10n/date_format.h"
#include "ui/l10n/localization.h"
#include "ui/theme/custom_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

namespace {

const QColor surveyLogGreen{0x27, 0xA8, 0x3C};
constexpr int surveyLogHeaderHeight = 40;

QColor surveyLogFaded(QColor colour, qreal opacity) {
    colour.setAlphaF(opacity);
    return colour;
}

QLabel* surveyLogLabel(const QString& text, qreal pixelSize, int weight, const QColor& colour,
                       QWidget* parent) {
    auto* label = new PlainLabel(text, parent);
    QFont font = label->font();
    // QFont accepts pixel sizes above zero, so a very small scale still ends at 1. A size of 11 at
    // scale 1.25 is 13.75 and rounds to 14.
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    font.setWeight(static_cast<QFont::Weight>(weight));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    // The list has no horizontal scroll bar, so long texts must continue on further lines.
    label->setWordWrap(true);
    return label;
}

} // namespace

SurveyLogWidget::SurveyLogWidget(std::vector<SurveyLogEntry> entries, std::optional<SurveyLogEntry> pending,
                                 QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("surveyLog"));
    const S s = S::maybeOf(parent).value_or(S{});
    // Asking for the size 1.0 gives the bare factor by which the font sizes below are multiplied.
    const qreal scale = ResponsiveLayout::getResponsiveFontSize(parent ? parent : this, 1.0);
    const bool mobile = parent && ResponsiveLayout::isMobile(parent);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* title = surveyLogLabel(s.surveyLogTitle(), 14 * scale, 700, CustomTheme::white, this);
    title->setObjectName(QStringLiteral("surveyLogTitle"));
    // The label must be at least as tall as the header that paintEvent fills, since its white text
    // is readable on that colour and not on the card's white. Both use the same constant.
    title->setMinimumHeight(surveyLogHeaderHeight);
    title->setContentsMargins(12, 0, 12, 0);
    column->addWidget(title);

    // A waiting survey wins over the entries, which are then not shown even if there are some. The
    // content of `pending` is not read, just its presence.
    if (pending) {
        auto* holder = new QWidget(this);
        auto* box = new QVBoxLayout(holder);
        box->setContentsMargins(10, 10, 10, 10);
        box->addWidget(_blockingMessage(scale));
        // The stretch takes the spare height, so the message keeps its natural size at the top.
        box->addStretch();
        column->addWidget(holder, 1);
        return;
    }
    if (entries.empty()) {
        auto* empty = surveyLogLabel(s.surveyLogNoEntries(), 12 * scale, 400, CustomTheme::textDark, this);
        empty->setObjectName(QStringLiteral("surveyLogEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty, 1);
        return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list follows the viewport's width, which gives the wrapping labels a width to wrap at.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    // The card's white under the lines, not the screen's grey.
    QPalette card = list->palette();
    card.setColor(QPalette::Window, CustomTheme::white);
    for (QWidget* layer : {static_cast<QWidget*>(list), scroll->viewport()}) {
        layer->setPalette(card);
        layer->setAutoFillBackground(true);
    }
    auto* lines = new QVBoxLayout(list);
    // On a phone the dialog's scan button reaches up to 95 pixels above the bottom edge (a 70 high
    // button centred in a band of 120). The margin of 100 lets the last line scroll clear of it.
    lines->setContentsMargins(10, 10, 10, mobile ? 100 : 10);
    lines->setSpacing(6);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) {
            auto* separator = new QFrame(list);
            separator->setFrameShape(QFrame::HLine);
            separator->setStyleSheet(QStringLiteral("color: #D8D8D8;"));
            lines->addWidget(separator);
        }
        lines->addWidget(_entryRow(entries[i], scale));
    }
    lines->addStretch();
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
}

QWidget* SurveyLogWidget::_blockingMessage(qreal scale) {
    const S s = S::maybeOf(parentWidget()).value_or(S{});
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("surveyLogBlocking"));
    // The selector by object name keeps the frame's border and background off the labels inside
    // it. An alpha of 26 out of 255 is a tint of about 10 percent.
    box->setStyleSheet(QStringLiteral("#surveyLogBlocking { background: rgba(255, 152, 0, 26); "
                                      "border: 1.5px solid #FF9800; border-radius: 10px; }"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    // A widget can sit in a layout at one place, so each call makes a new sign. One on either side
    // keeps the texts in the middle.
    auto warningSign = [box] {
        auto* sign = new PlainLabel(QStringLiteral("\u26A0"), box);
        sign->setStyleSheet(QStringLiteral("border: none; background: transparent; color: #FF9800; "
                                           "font-size: 22px;"));
        return sign;
    };
    row->addWidget(warningSign());
    auto* texts = new QVBoxLayout();
    auto* active = surveyLogLabel(s.surveyLogBlockingInProgress(), 12 * scale, 700, CustomTheme::orange, box);
    auto* respond = surveyLogLabel(s.surveyLogPleaseRespond(), 11 * scale, 400,
                                   surveyLogFaded(CustomTheme::orange, 0.8), box);
    for (QLabel* label : {active, respond}) {
        label->setAlignment(Qt::AlignCenter);
        // This sheet sets no colour, so the one that surveyLogLabel put in the palette still
        // applies.
        label->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
        texts->addWidget(label);
    }
    row->addLayout(texts, 1);
    row->addWidget(warningSign());
    return box;
}

QWidget* SurveyLogWidget::_entryRow(const SurveyLogEntry& entry, qreal scale) {
    const S s = S::maybeOf(parentWidget()).value_or(S{});
    // The parent is provisional: adding the line to the list's layout moves it into the list.
    auto* line = new QWidget(this);
    line->setObjectName(QStringLiteral("surveyLogEntry"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The dot beside a line: orange for a blocking entry, green otherwise.
    auto* dot = new PlainLabel(line);
    dot->setFixedSize(6, 6);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;")
                           .arg((entry.isBlocking ? CustomTheme::orange : surveyLogGreen).name()));
    row->addWidget(dot, 0, Qt::AlignTop);

    // The label reads its text as HTML, so recorded texts are escaped before they join the markup;
    // a survey named "A<B" would otherwise be taken for a tag. A full line reads "Survey - Ana Doe
    // (123)", with the survey in bold.
    QString name = QStringLiteral("<b>%1</b>").arg(QString::fromStdString(entry.surveyName).toHtmlEscaped());
    if (!entry.firstName.empty() || !entry.lastName.empty()) {
        name += QStringLiteral(" - ") +
                QString::fromStdString(entry.firstName + " " + entry.lastName).toHtmlEscaped();
    }
    if (entry.barcode) {
        name += QStringLiteral(" (") + QString::fromStdString(*entry.barcode).toHtmlEscaped() +
                QStringLiteral(")");
    }
    auto* column = new QVBoxLayout();
    column->setSpacing(2);
    auto* nameLabel = surveyLogLabel(name, 11 * scale, 400, CustomTheme::textDark, line);
    nameLabel->setTextFormat(Qt::RichText);
    nameLabel->setObjectName(QStringLiteral("surveyLogEntryName"));
    const QString answer =
        entry.answer.empty() ? s.surveyLogNoResponse() : QString::fromStdString(entry.answer);
    auto* response = surveyLogLabel(s.surveyLogResponse(answer), 10 * scale, 400,
                                    surveyLogFaded(CustomTheme::textDark, 0.7), line);
    // The answer is not escaped, so it must be shown as plain text: "<b>" then appears as those
    // three characters.
    response->setTextFormat(Qt::PlainText);
    response->setObjectName(QStringLiteral("surveyLogEntryResponse"));
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(entry.time.millisecondsSinceEpoch()).toLocalTime();
    auto* time = surveyLogLabel(DateFormat(s.datetimeWithSeconds()).format(at), 9 * scale, 400,
                                surveyLogFaded(CustomTheme::textDark, 0.5), line);
    time->setObjectName(QStringLiteral("surveyLogEntryTime"));
    column->addWidget(nameLabel);
    column->addWidget(response);
    column->addWidget(time);
    row->addLayout(column, 1);
    return line;
}

void SurveyLogWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 5, 5);
    painter.fillPath(card, CustomTheme::white);
    // The header is a plain rectangle; the clip gives its upper corners the card's rounding. It
    // has to be set before the fill.
    painter.setClipPath(card);
    painter.fillRect(QRect(0, 0, width(), surveyLogHeaderHeight), CustomTheme::teal);
}

} // namespace quorvel
