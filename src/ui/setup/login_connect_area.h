#pragma once

#include "ui/common/main_action_button_widget.h"

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace quorvel {

// The connect button, or the progress ring while a connection runs. The button reacts only while enabled.
class LoginConnectArea : public QWidget {
    Q_OBJECT
public:
    explicit LoginConnectArea(const QString& label, QWidget* parent = nullptr);

    void setConnectEnabled(bool enabled);
    void setLoading(bool loading);
    bool isConnectEnabled() const { return _enabled; }
    bool isLoading() const { return _loading; }
    MainActionButtonWidget* button() const { return _button; }

signals:
    void pressed();

private:
    void buildButton();

    QString _label;
    QStackedLayout* _stack;
    QWidget* _progress;
    QPointer<MainActionButtonWidget> _button;
    bool _enabled = false;
    bool _loading = false;
};

} // namespace quorvel
