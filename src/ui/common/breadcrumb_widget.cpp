#include "ui/common/breadcrumb_widget.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quorvel {

// A first version on one line; the wrapping trail replaces it.
BreadcrumbWidget::BreadcrumbWidget(const QStringList& labels, QWidget* parent)
    : QWidget(parent), _labels(labels) {
    setObjectName(QStringLiteral("breadcrumb"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 0, 5, 0);
    layout->addWidget(new QLabel(QStringLiteral("⌂"), this));
    for (const QString& label : labels) {
        layout->addWidget(new QLabel(QStringLiteral("›"), this));
        layout->addWidget(new QLabel(label, this));
    }
    layout->addStretch(1);
}

} // namespace quorvel
