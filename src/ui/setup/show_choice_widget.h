#pragma once

#include "core/domain/model/catalogue.h"
#include "ui/setup/event_choice_card.h"

#include <functional>

namespace quorvel {

// A show of the choice list (120 high): its name, venue and start; a tap calls the action with the show.
// objectName: showChoice.
class ShowChoiceWidget : public EventChoiceCard {
    Q_OBJECT
public:
    ShowChoiceWidget(Show show, bool selected, bool externallyChecked, std::function<void(const Show&)> onTap,
                     QWidget* parent = nullptr);

    const Show& show() const { return _show; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Show _show;
    std::function<void(const Show&)> _onTap;
};

} // namespace quorvel
