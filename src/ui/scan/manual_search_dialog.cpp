#include "ui/scan/manual_search_dialog.h"

#include "ui/scan/search_ticket_widget.h"
#include "ui/shell/navigator.h"
#include "ui/theme/custom_theme.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <utility>

namespace quorvel {

ManualSearchDialog::ManualSearchDialog(const QString& initialSearch,
                                       ManualSearchController::Services services,
                                       std::function<void()> onHandChoiceDropped, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("manualSearchDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 16, 12, 12);
    SearchTicketWidget::Config config;
    config.isDialogMode = true;
    config.initialSearch = initialSearch;
    config.onHandChoiceDropped = std::move(onHandChoiceDropped);
    _search = new SearchTicketWidget(std::move(config), std::move(services), this);
    layout->addWidget(_search);
}

QSize ManualSearchDialog::sizeHint() const {
    if (!parentWidget()) {
        return {1 << 20, 1 << 20};
    }
    return parentWidget()->size();
}

void ManualSearchDialog::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The field takes the focus as the dialog opens, before the dialog would give it to its first control.
    if (auto* field = findChild<QLineEdit*>(QStringLiteral("manualSearchText"))) {
        field->setFocus(Qt::OtherFocusReason);
    }
}

void ManualSearchDialog::keyPressEvent(QKeyEvent* event) {
    // Escape goes back to scanning as the scan button does, with nothing handed on.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        _finish({});
        return;
    }
    QWidget::keyPressEvent(event);
}

void ManualSearchDialog::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), CustomTheme::background);
}

bool ManualSearchDialog::closeWith(const QWidget* inside, ManualSearchDialogResult result) {
    for (const QWidget* up = inside; up; up = up->parentWidget()) {
        if (auto* dialog = qobject_cast<ManualSearchDialog*>(const_cast<QWidget*>(up))) {
            dialog->_finish(std::move(result));
            return true;
        }
    }
    return false;
}

void ManualSearchDialog::_finish(ManualSearchDialogResult result) {
    // A second tap while the dialog closes hands nothing more on.
    if (_finished) {
        return;
    }
    _finished = true;
    *_result = std::move(result);
    if (auto* navigator = Navigator::of(this)) {
        navigator->closeDialog(this);
    }
}

} // namespace quorvel
