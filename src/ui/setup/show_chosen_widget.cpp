#include "ui/setup/show_chosen_widget.h"

#include "ui/setup/chosen_tile.h"
#include "ui/setup/event_chosen_widget.h"

namespace quorvel {

ShowChosenWidget::ShowChosenWidget(Show show, QWidget* parent) : QFrame(parent), _show(std::move(show)) {
    setObjectName(QStringLiteral("showChosen"));
    const bool dimmed = _show.event && EventChosenWidget::isExternallyChecked(*_show.event);
    buildChosenTile(*this, QString::fromStdString(_show.name.value_or("")), dimmed);
}

} // namespace quorvel
