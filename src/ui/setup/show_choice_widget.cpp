/*
 * Fills a choice card from a show and reports a tap on it, by mouse or keyboard, to the owner's
 * action. Both ways hand over the card's own copy of the show.
 */
#include "ui/setup/show_choice_widget.h"

#include "ui/common/keyboard_activation.h"

#include <QMouseEvent>

namespace quorvel {

namespace {

// A show without a name gives an empty first line, and one without a venue or venue name leaves
// the venue line empty.
EventChoiceCard::Lines showChoiceLines(const Show& show) {
    EventChoiceCard::Lines lines{QString::fromStdString(show.name.value_or("")), {}, show.startAt};
    if (show.venue && show.venue->name)
        lines.venue = QString::fromStdString(*show.venue->name);
    return lines;
}

} // namespace

ShowChoiceWidget::ShowChoiceWidget(Show show, bool selected, bool externallyChecked,
                                   std::function<void(const Show&)> onTap, QWidget* parent)
    : EventChoiceCard({120, 60, 30}, showChoiceLines(show), selected, externallyChecked, parent),
      _show(std::move(show)), _onTap(std::move(onTap)) {
    setObjectName(QStringLiteral("showChoice"));
    keyboard_activation::enable(*this, [this] {
        if (_onTap)
            _onTap(_show);
    });
}

void ShowChoiceWidget::mouseReleaseEvent(QMouseEvent* event) {
    EventChoiceCard::mouseReleaseEvent(event);
    // Letting go outside the card cancels the tap, and an empty action is allowed.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
        _onTap(_show);
}

} // namespace quorvel
