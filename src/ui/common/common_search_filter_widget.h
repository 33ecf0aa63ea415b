#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QGraphicsOpacityEffect;
class QLineEdit;

namespace quorvel {

class FocusParking;
class Timer;

// What the screen that builds a search field fixes about it.
struct CommonSearchFilterOptions {
    // Put into the field once, after the first frame, then searched.
    QString initialText;
    // The only output: the submitted text, the text after a second of calm, or "" when the field is emptied.
    std::function<void(const QString&)> onSearch;
    // Called first when the agent clears the field with its cross.
    std::function<void()> onClear;
    QString label;
    // Takes the keyboard focus back every 500 ms (the scan field, where a scanner types).
    bool keepFocus = false;
    // Accepts no input, shown at half opacity.
    bool disabled = false;
    bool clearAfterSubmit = false;
    // Marks a submitted text with "\n", which is how the scan screen tells a scanned barcode from typing.
    bool appendLineBreak = false;
};

// The one-line field of every search box, and the field a keyboard-type scanner types barcodes into.
// Enter (or a line break brought into the text) submits at once; other typing is searched after one second
// of calm; emptying the field searches "" at once.
class CommonSearchFilterWidget : public QWidget {
    Q_OBJECT
public:
    explicit CommonSearchFilterWidget(CommonSearchFilterOptions options, QWidget* parent = nullptr);
    ~CommonSearchFilterWidget() override;

    // A rebuild by the owning screen with new options; the text and the timers carry on.
    void setOptions(CommonSearchFilterOptions options);
    const CommonSearchFilterOptions& options() const { return _options; }

    QLineEdit* field() const { return _field; }
    // A scanner's keys the field showed are taken back: it shows `text` again, as it did before them, and
    // nothing of them is searched.
    void putBack(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    // Enter in the field is its submission; neither there nor in the box (which holds the focus while the
    // field is disabled) does it go further: a dialog holding the field has nothing to press for it.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _onTextChanged(const QString& text);
    void _submit();
    void _clear();
    // The timers come from the window, so they are made once the field stands in it.
    std::unique_ptr<Timer> _windowTimer() const;
    void _startFocusTimerIfNeeded();
    void _startDebounce();
    void _stopDebounce();
    void _applyEnabled();
    void _setTextQuietly(const QString& text);

    CommonSearchFilterOptions _options;
    QLineEdit* _field;
    QAction* _clearAction;
    QGraphicsOpacityEffect* _disabledLook;
    FocusParking* _focusParking;
    std::unique_ptr<Timer> _debounce;
    std::unique_ptr<Timer> _focusTimer;
    // A control of the window the agent moved to by Tab: the refocus leaves it the focus while it holds it.
    QPointer<QWidget> _tabbedTo;
    bool _tabKeyDown = false;
    QString _lastText;
    bool _shown = false;
    bool _submitting = false;
    bool _quiet = false;
};

} // namespace quorvel
