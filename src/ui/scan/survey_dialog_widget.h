#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

namespace quorvel {

// The survey panel or the survey log as a dialog of the mobile layout, filling the window: the content over
// a band that fades to light grey at the bottom, with a "Scan" button that closes it when asked for. A forced
// survey keeps the top of the window free, so the ticket's result stays in sight.
// objectNames: surveyDialog, the band surveyDialogBand, the button surveyDialogScanButton.
class SurveyDialogWidget : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int topGap = 0;
        // Room left around the dialog, where a tap is outside it; none: the whole window.
        int inset = 0;
        QColor background{0xF3, 0xF4, 0xF6};
        bool withScanButton = false;
        // Set: Escape (the device's back action) closes the dialog only while this says so. Empty: Escape is
        // left to the overlay, which closes a dialog that a tap outside closes.
        std::function<bool()> escapeAllowed;
    };

    static constexpr int bandHeight = 120;

    // `content` is built against the window first (its layout depends on the window's size).
    SurveyDialogWidget(QWidget* content, Options options, QWidget* parent = nullptr);

    // The window, less the inset.
    QSize sizeHint() const override;
    QWidget* content() const { return _content; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _close();

    QWidget* _content;
    QWidget* _band;
    QWidget* _scan = nullptr;
    Options _options;
};

} // namespace quorvel
