#pragma once

#include <QList>
#include <QWidget>

class QLabel;

namespace quorvel {

// The frame every dialog shares: a title band with rounded upper corners, the content at 70 % of the window's
// width, and the action row aligned to the right. The dialog never closes itself: the actions its caller
// gives close it.
class DialogFrameWidget : public QWidget {
    Q_OBJECT
public:
    enum class Tone { info, warning };

    DialogFrameWidget(QList<QWidget*> actions, const QString& title, QWidget* content, Tone tone,
                      QWidget* parent = nullptr);

    QWidget* content() const { return _content; }
    QString title() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fitContentToWindow();

    Tone _tone;
    QLabel* _title;
    QWidget* _content;
};

} // namespace quorvel
