#pragma once

#include <QFrame>

#include <qcoro/qcorotask.h>

#include <memory>

class QLabel;

namespace quorvel {

class MenuCardIconButton;
class SettingsManager;
class UserRepositoryInterface;

// The menu's agent card: the agent's name, which a tap changes through a text dialog, while a user is
// stored; otherwise "UNCONNECTED - Connect", and taps do nothing.
class MenuAgentWidget : public QFrame {
    Q_OBJECT
public:
    MenuAgentWidget(std::shared_ptr<SettingsManager> settings,
                    std::shared_ptr<UserRepositoryInterface> signedInUser, QWidget* parent = nullptr);
    ~MenuAgentWidget() override;

    bool isUserStored() const { return _userStored; }
    QString agentName() const { return _agentName; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QCoro::Task<> _checkUserConnection();
    void _showTextInputDialog();
    void _onInputText(const QString& text);
    void rebuild();

    std::shared_ptr<SettingsManager> _settings;
    std::shared_ptr<UserRepositoryInterface> _signedInUser;
    QString _agentName;
    bool _agentNameRead = false;
    bool _userStored = false;
    QLabel* _icon;
    QLabel* _text;
    MenuCardIconButton* _modify;
};

} // namespace quorvel
