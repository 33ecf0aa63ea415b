#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;

namespace quorvel {

class SettingsManager;

// The three steps of setting up an entrance, and the button that leads on to the zone choice and marks
// the tutorial seen.
class TutorialWidget : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<SettingsManager> settings; // where the button marks the tutorial seen
    };

    explicit TutorialWidget(Services services, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void _tapButton();
    void _applyLayoutSizes();

    Services _services;
    QLabel* _icon = nullptr;
    QPushButton* _button = nullptr;
    bool _initialFocusGiven = false;
    int _iconHeight = 0;
};

} // namespace quorvel
