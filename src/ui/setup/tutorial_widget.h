#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

namespace quorvel {

class SettingsManager;

// The three steps of setting up an entrance. Until the tutorial has been seen, its button leads on to
// the zone choice and marks it seen; afterwards the agent leaves through the navigation bars.
class TutorialWidget : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<SettingsManager> settings; // whether the tutorial was seen
    };

    explicit TutorialWidget(Services services, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _tapButton();
    void _applyLayoutSizes();

    Services _services;
    // Read once when the screen starts.
    bool _seen = false;
    QLabel* _icon = nullptr;
    QPushButton* _button = nullptr; // none once the tutorial was seen
    bool _initialFocusGiven = false;
    int _iconHeight = 0;
};

} // namespace quorvel
