#pragma once

#include <QWidget>

class QAction;
class QLineEdit;

namespace quorvel {

// One input of the login screen: its label above a line with a leading icon. A secret field hides its
// text behind an eye button that shows it on demand.
class LoginFieldWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString label;
        QString fieldName; // the line's object name
        QString iconAsset;
        bool secret = false;
        Qt::InputMethodHints keypad = Qt::ImhNone;
    };

    explicit LoginFieldWidget(const Options& options, QWidget* parent = nullptr);

    QLineEdit* edit() const { return _edit; }
    // The eye's button, a Tab stop of its own that the form places in its chain; none on a plain field.
    QWidget* revealButton() const { return _eyeButton; }
    bool isTextVisible() const { return _visible; }
    void setTextVisible(bool visible);

private:
    QLineEdit* _edit;
    QAction* _eye = nullptr;
    QWidget* _eyeButton = nullptr;
    bool _secret;
    bool _visible = true;
};

} // namespace quorvel
