#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace quorvel {

// The frame every dialog shares: a title band with rounded upper corners, the content at 70 % of the window's
// width inset 30, and the action row inset 10, aligned to the right. The dialog never closes itself: the
// actions its caller gives close it.
class DialogFrameWidget : public QWidget {
    Q_OBJECT
public:
    enum class Tone { info, warning };

    // Takes ownership of the actions and the content.
    DialogFrameWidget(QList<QWidget*> actions, const QString& title, QWidget* content, Tone tone,
                      QWidget* parent = nullptr);

    Tone tone() const { return _tone; }
    QWidget* content() const { return _content; }
    QWidget* titleBand() const { return _band; }
    QString title() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void followWindow();
    void fitContentToWindow();

    Tone _tone;
    QWidget* _band;
    QLabel* _title;
    QPointer<QWidget> _content;
    QPointer<QWidget> _watchedWindow;
};

} // namespace quorvel
