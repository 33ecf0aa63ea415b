#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

namespace quorvel {

// A sheet docked to the bottom of the window: modal, closed without a choice by Escape or a click outside,
// deleted once closed. Its content closes it when a choice is made. While it is open the window under it is
// dimmed, as under any dialog.
class BottomSheet : public QDialog {
    Q_OBJECT
public:
    // Opens `content` (reparented into the sheet) over `from`'s window; `onClosed` runs once it has closed,
    // however it closed.
    static BottomSheet* open(QWidget* content, QWidget* from, std::function<void()> onClosed = {});
    // Closes the sheet that holds `contentOrChild`; false when it is in none.
    static bool closeSheetOf(const QWidget* contentOrChild);

    ~BottomSheet() override;

    QWidget* content() const { return _content; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    BottomSheet(QWidget* content, QWidget* window);
    void placeAtBottom();

    QWidget* _content;
    QWidget* _window;
    QPointer<QWidget> _scrim;
};

} // namespace quorvel
