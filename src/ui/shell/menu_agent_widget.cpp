#include "ui/shell/menu_agent_widget.h"

#include <QLabel>
#include <QVBoxLayout>

namespace quorvel {

MenuAgentWidget::MenuAgentWidget(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("menuAgent"));
    setStyleSheet(QStringLiteral("QFrame#menuAgent { background: white; border: 1px solid #D8D8D8; }"));
    setMinimumHeight(60);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Agent"), this));
}

} // namespace quorvel
