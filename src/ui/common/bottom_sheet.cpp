#include "ui/common/bottom_sheet.h"

#include "ui/common/dialog_host.h"

#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace {
// A sheet leaves the top of the window in sight, so the agent sees where it came from.
constexpr double kSheetMaximumShare = 0.9;
} // namespace

BottomSheet* BottomSheet::open(QWidget* content, QWidget* from, std::function<void()> onClosed) {
    QWidget* window = from ? from->window() : nullptr;
    auto* sheet = new BottomSheet(content, window);
    // A sheet is a window of its own: what is asked for from inside it speaks for the screen it came from.
    if (const DialogHost* host = DialogHost::of(from))
        host->speakForScreenOf(from, sheet);
    if (onClosed)
        connect(sheet, &QDialog::finished, sheet, [onClosed = std::move(onClosed)](int) { onClosed(); });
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

BottomSheet::BottomSheet(QWidget* content, QWidget* window)
    // A popup closes on a click outside it; as a dialog it rejects on Escape.
    : QDialog(window, Qt::Popup | Qt::FramelessWindowHint), _content(content), _window(window) {
    setObjectName(QStringLiteral("bottomSheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("QDialog#bottomSheet { background: white; border-top-left-radius: 12px;"
                                 " border-top-right-radius: 12px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

BottomSheet::~BottomSheet() {
    delete _scrim;
}

void BottomSheet::showEvent(QShowEvent* event) {
    placeAtBottom();
    if (_window && !_scrim) {
        // The sheet is a window of its own: the dimming is drawn in the window it covers.
        _scrim = new QWidget(_window);
        _scrim->setObjectName(QStringLiteral("bottomSheetScrim"));
        _scrim->setAttribute(Qt::WA_TransparentForMouseEvents);
        _scrim->setAttribute(Qt::WA_StyledBackground);
        _scrim->setStyleSheet(QStringLiteral("background: rgba(0, 0, 0, 138);"));
        _scrim->setGeometry(_window->rect());
        _scrim->show();
        _scrim->raise();
    }
    QDialog::showEvent(event);
}

void BottomSheet::hideEvent(QHideEvent* event) {
    delete _scrim;
    QDialog::hideEvent(event);
}

void BottomSheet::placeAtBottom() {
    QRect area;
    if (_window)
        area = QRect(_window->mapToGlobal(QPoint(0, 0)), _window->size());
    else if (screen())
        area = screen()->availableGeometry();
    if (area.isEmpty())
        return;
    const int height = std::min(sizeHint().height(), static_cast<int>(area.height() * kSheetMaximumShare));
    setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
}

} // namespace quorvel
