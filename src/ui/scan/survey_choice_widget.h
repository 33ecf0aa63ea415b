#pragma once

#include "core/domain/model/survey.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace quorvel {

class SurveyOptionWidget;

// The survey panel: the question of the first survey on display and one button per answer. A released
// answer goes to the selection action with the survey zone's mode and the survey's title filled in.
// objectNames: surveyChoice, the title surveyChoiceTitle, the answers surveyOption.
class SurveyChoiceWidget : public QWidget {
    Q_OBJECT
public:
    SurveyChoiceWidget(SurveyZoneList surveyZoneList, std::function<void(const SurveyOption&)> onSelected,
                       std::function<void()> onTouch, bool highlighted, QWidget* parent = nullptr);

    bool isHighlighted() const { return _highlighted; }
    bool isMobileLayout() const { return _mobile; }
    const std::vector<SurveyOptionWidget*>& optionWidgets() const { return _options; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {600, heightForWidth(600)}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _stampSurvey(SurveyOption option);
    QRect _cellRect(std::size_t index, int width) const;

    SurveyZoneList _surveyZoneList;
    std::function<void(const SurveyOption&)> _onSelected;
    bool _highlighted;
    bool _mobile;
    QWidget* _title = nullptr;
    std::vector<SurveyOptionWidget*> _options;
};

} // namespace quorvel
