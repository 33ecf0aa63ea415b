/*
 * Lays out a survey's answers as a grid of buttons under a title, without a Qt layout. The
 * constructor creates the buttons from the first zone of the list; later zones are not displayed.
 * One cell calculation serves both the height reported to the parent's layout and the placing on
 * resize, so the two agree. A chosen answer passes through a stamping step before it reaches the
 * host.
 */
#include "ui/scan/survey_choice_widget.h"

#include "ui/common/responsive_layout.h"
#include "ui/common/text_with_border.h"
#include "ui/l10n/localization.h"
#include "ui/scan/survey_option_widget.h"
#include "ui/theme/custom_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

const QColor surveyPanelGrey{0xF3, 0xF4, 0xF6};
constexpr int surveyPanelSide = 20;
constexpr int surveyPanelTop = 10;

// The ratio is a cell's width over its height; around is the inset on each side of a button within
// its cell. Top and bottom are the room kept above and below the grid.
struct SurveyGridMetrics {
    int columns;
    double ratio;
    int around;
    int top;
    int bottom;
};

SurveyGridMetrics surveyGridOf(bool mobile) {
    return mobile ? SurveyGridMetrics{2, 1.9, 1, 100, 100} : SurveyGridMetrics{4, 1.3, 5, 60, 10};
}

} // namespace

SurveyChoiceWidget::SurveyChoiceWidget(SurveyZoneList surveyZoneList,
                                       std::function<void(const SurveyOption&)> onSelected,
                                       std::function<void()> onTouch, bool highlighted, QWidget* parent)
    : QWidget(parent), _surveyZoneList(std::move(surveyZoneList)), _onSelected(std::move(onSelected)),
      _highlighted(highlighted), _mobile(parent && ResponsiveLayout::isMobile(parent)) {
    setObjectName(QStringLiteral("surveyChoice"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A parent layout asks for heightForWidth only when the size policy carries this flag.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    QString title;
    SurveyPtr survey;
    if (!_surveyZoneList.empty() && _surveyZoneList.front()) {
        survey = _surveyZoneList.front()->survey;
        // The localized title stands in only when there is no first zone. A zone without a survey,
        // or a survey without a title, leaves the title empty.
        title = survey ? QString::fromStdString(survey->title.value_or("")) : QString();
    } else {
        title = S::maybeOf(parent).value_or(S{}).surveyTitle();
    }
    _title = new TextWithBorder(title, 20, 700, CustomTheme::teal, CustomTheme::teal, 4, 24, QMargins(),
                                BorderSide::left, this);
    _title->setObjectName(QStringLiteral("surveyChoiceTitle"));

    if (survey) {
        for (const auto& option : survey->surveyOptions) {
            // Null answers are skipped before they get an index, so they leave no hole in the
            // grid.
            if (!option) {
                continue;
            }
            auto* button = new SurveyOptionWidget(
                *option, [this](const SurveyOption& chosen) { _stampSurvey(chosen); }, onTouch, this);
            _options.push_back(button);
        }
    }
}

// Works on its own copy, so the answer held by the survey stays unstamped. Reading the first zone
// needs no check here: buttons exist only if that zone has a survey.
void SurveyChoiceWidget::_stampSurvey(SurveyOption option) {
    const auto& zone = _surveyZoneList.front();
    option.surveyMode = zone->mode;
    option.surveyName = zone->survey ? zone->survey->title.value_or("") : std::string();
    if (_onSelected) {
        _onSelected(option);
    }
}

// With 600 px in the four-column grid, 560 remain inside, so a cell is 140 by 107. Index 5 falls
// in column 1, row 1: its cell starts at (160, 177) and, inset by 5, its button at (165, 182).
QRect SurveyChoiceWidget::_cellRect(std::size_t index, int width) const {
    const auto grid = surveyGridOf(_mobile);
    const int inner = std::max(0, width - 2 * surveyPanelSide);
    const int cellWidth = inner / grid.columns;
    const int cellHeight = static_cast<int>(cellWidth / grid.ratio);
    const int column = static_cast<int>(index) % grid.columns;
    const int row = static_cast<int>(index) / grid.columns;
    const QRect cell(surveyPanelSide + column * cellWidth, surveyPanelTop + grid.top + row * cellHeight,
                     cellWidth, cellHeight);
    return cell.adjusted(grid.around, grid.around, -grid.around, -grid.around);
}

int SurveyChoiceWidget::heightForWidth(int width) const {
    const auto grid = surveyGridOf(_mobile);
    if (_options.empty()) {
        return surveyPanelTop + grid.top;
    }
    // The last button's cell ends the grid; its inset is added back before the bottom room. Six
    // answers at 600 px in four columns give 278 + 5 + 10 = 293.
    return _cellRect(_options.size() - 1, width).bottom() + grid.around + grid.bottom;
}

void SurveyChoiceWidget::resizeEvent(QResizeEvent*) {
    _title->setGeometry(surveyPanelSide, surveyPanelTop, width() - 2 * surveyPanelSide,
                        _title->sizeHint().height());
    for (std::size_t i = 0; i < _options.size(); ++i) {
        _options[i]->setGeometry(_cellRect(i, width()));
    }
}

void SurveyChoiceWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (_mobile) {
        painter.fillRect(rect(), surveyPanelGrey);
        return;
    }
    // A waiting blocking survey shows in orange.
    const qreal borderWidth = _highlighted ? 3 : 1;
    QColor fill = surveyPanelGrey;
    QColor border = CustomTheme::border;
    if (_highlighted) {
        fill = CustomTheme::orange;
        fill.setAlphaF(0.1);
        border = CustomTheme::orange;
    }
    // A pen is centred on its path, so the frame moves in by half the border: 1.5 px when
    // highlighted. Otherwise the outer half would be clipped at the widget's edge.
    const QRectF frame =
        QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    painter.setPen(QPen(border, borderWidth));
    painter.setBrush(fill);
    painter.drawRoundedRect(frame, 5, 5);
}

} // namespace quorvel
