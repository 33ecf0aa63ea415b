#include "ui/common/bottom_sheet.h"

#include <QVBoxLayout>

namespace quorvel {

BottomSheet::BottomSheet(QWidget* content, QWidget* window) : QDialog(window) {
    setObjectName(QStringLiteral("bottomSheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

BottomSheet* BottomSheet::open(QWidget* content, QWidget* from, std::function<void()> onClosed) {
    QWidget* window = from ? from->window() : nullptr;
    auto* sheet = new BottomSheet(content, window);
    if (onClosed)
        connect(sheet, &QDialog::finished, sheet, [onClosed](int) { onClosed(); });
    if (window) {
        const int width = window->width();
        const int height = std::min(sheet->sizeHint().height(), window->height() * 9 / 10);
        sheet->setGeometry(window->mapToGlobal(QPoint(0, window->height() - height)).x(),
                           window->mapToGlobal(QPoint(0, window->height() - height)).y(), width, height);
    }
    sheet->QDialog::open();
    return sheet;
}

bool BottomSheet::closeSheetOf(const QWidget* contentOrChild) {
    for (const QWidget* widget = contentOrChild; widget; widget = widget->parentWidget()) {
        if (auto* sheet = qobject_cast<BottomSheet*>(const_cast<QWidget*>(widget))) {
            sheet->accept();
            return true;
        }
    }
    return false;
}

} // namespace quorvel
