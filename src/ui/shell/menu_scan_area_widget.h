#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace quorvel {

class MainActionButtonWithIconWidget;
class SettingsManager;

// What floats over the bottom of the menu once the device is ready: the reload-for-today button and the scan
// button (which takes the focus), stacked and centred on mobile, in one row at the right otherwise, over a
// fade of the page beneath.
class MenuScanAreaWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize scanButtonSize{300, 75};

    MenuScanAreaWidget(const std::shared_ptr<SettingsManager>& settings, bool mobile,
                       std::function<void()> onScan, QWidget* parent = nullptr);

    bool isMobileArrangement() const { return _mobile; }
    MainActionButtonWithIconWidget* scanButton() const { return _scanButton; }
    // Where the buttons stand inside the area; the page keeps this much free space under its last entry.
    int buttonsHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _mobile;
    MainActionButtonWithIconWidget* _scanButton;
    QWidget* _buttons;
};

} // namespace quorvel
