#pragma once

#include <QWidget>

#include <functional>

class QHBoxLayout;

namespace quorvel {

class MainActionButtonWidget;

// The band over the bottom of the event list, fading in from the page colour, that holds "Download"
// (380 x 70): centred on the mobile layout, at the right otherwise. objectName: eventDownloadBand; the
// button is the MainActionButtonWidget "eventDownloadButton".
class EventChoiceDownloadBand : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 120;

    EventChoiceDownloadBand(std::function<void()> onDownload, QWidget* parent = nullptr);

    // Builds the button again only when its state changes: a new button takes the focus when shown.
    void setButtonEnabled(bool enabled);
    void setCentred(bool centred);
    MainActionButtonWidget* button() const { return _button; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void placeButton();

    std::function<void()> _onDownload;
    MainActionButtonWidget* _button = nullptr;
    bool _enabled = false;
    bool _centred = false;
    QHBoxLayout* _row;
};

} // namespace quorvel
