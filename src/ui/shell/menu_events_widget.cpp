#include "ui/shell/menu_events_widget.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

MenuEventsWidget::MenuEventsWidget(bool loadFlag, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("menuEvents"));
    setProperty("loadFlag", loadFlag);
    setMinimumHeight(80);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Events"), this));
}

} // namespace quorvel
