#pragma once

#include "core/application/scan/scan_display.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace quorvel {

class ImageLoaderInterface;
class ResultColourBlock;
class ScanStatusWidget;
class ScanTicketResumeWidget;
class ScanTicketTopDetailsListWidget;
class StyledActionButton;

// The result panel of the current ticket: its résumé, then a block in the verdict's colour with the status
// header, the top details and at most one action, "Validate entry" or "Stamp", all as the scan's display
// decided them; the scan screen runs the action.
class ScanDisplayTicketWidget : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onStamp;
        std::function<void()> onOpenDetails;
        std::function<void()> onValidateOfflineEntry;
    };

    // `photoLoader`: none, the subscriber's photos are never fetched.
    ScanDisplayTicketWidget(std::shared_ptr<ImageLoaderInterface> photoLoader, Actions actions,
                            QWidget* parent = nullptr);

    void setDisplay(const ScanDisplay& display);
    QColor statusColor() const { return _color; }
    ResultPanelButton button() const { return _button; }
    QWidget* colourBlock() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Actions _actions;
    QColor _color;
    ResultPanelButton _button = ResultPanelButton::none;
    QWidget* _card;
    ResultColourBlock* _block;
    ScanTicketResumeWidget* _resume;
    ScanStatusWidget* _header;
    ScanTicketTopDetailsListWidget* _details;
    QWidget* _buttonZone;
    StyledActionButton* _stamp;
    StyledActionButton* _validate;
};

} // namespace quorvel
