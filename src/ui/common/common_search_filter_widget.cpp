#include "ui/common/common_search_filter_widget.h"

#include "core/platform/timer_source.h"
#include "ui/common/dialog_host.h"
#include "ui/common/focus_parking.h"
#include "ui/common/svg_icon.h"
#include "ui/common/window_services.h"
#include "ui/theme/custom_theme.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include <functional>

namespace quorvel {

namespace {
constexpr std::chrono::milliseconds kSearchCalm{1000};
constexpr std::chrono::milliseconds kRefocusEvery{500};

// Enter on the field: its submission, not a key for whatever holds the field.
class EnterSubmits final : public QObject {
public:
    EnterSubmits(std::function<void()> submit, QObject* parent)
        : QObject(parent), _submit(std::move(submit)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        _submit();
        return true;
    }

private:
    std::function<void()> _submit;
};

QString withoutLineBreaks(QString text) {
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}
} // namespace

CommonSearchFilterWidget::CommonSearchFilterWidget(CommonSearchFilterOptions options, QWidget* parent)
    : QWidget(parent), _options(std::move(options)), _field(new QLineEdit(this)),
      _disabledLook(new QGraphicsOpacityEffect(this)), _focusParking(new FocusParking(*this)) {
    setObjectName(QStringLiteral("commonSearchFilter"));
    _field->setObjectName(QStringLiteral("searchField"));
    _field->setPlaceholderText(_options.label);
    _field->setMinimumHeight(44);
    _field->setStyleSheet(
        QStringLiteral("QLineEdit { background: white; border: 1px solid %1; border-radius: 6px;"
                       " padding: 4px 8px; font-size: 16px; color: %3; }"
                       "QLineEdit:focus { border: 2px solid %2; }")
            .arg(CustomTheme::border.name(), CustomTheme::teal.name(), CustomTheme::textDark.name()));
    _clearAction = new QAction(
        QIcon(svg_icon::pixmap(QStringLiteral("assets/icones/close.svg"), 18, CustomTheme::hintGrey, 2.0)),
        QString(), _field);
    _clearAction->setObjectName(QStringLiteral("searchClearButton"));
    _field->addAction(_clearAction, QLineEdit::TrailingPosition);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_field);

    connect(_field, &QLineEdit::textChanged, this, &CommonSearchFilterWidget::_onTextChanged);
    // Enter is taken before the field, after whoever else watches it: its key goes no further than the
    // submission.
    _field->installEventFilter(new EnterSubmits([this] { _submit(); }, this));
    connect(_clearAction, &QAction::triggered, this, &CommonSearchFilterWidget::_clear);

    _disabledLook->setOpacity(0.5);
    setGraphicsEffect(_disabledLook);
    _applyEnabled();
    if (!_options.keepFocus && !_options.disabled)
        setFocusProxy(_field);

    // After the first frame, as the screen that built the field is in place by then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            _field->setFocus(Qt::OtherFocusReason);
            _setTextQuietly(_options.initialText);
            _lastText = _field->text();
            if (_options.onSearch)
                _options.onSearch(_field->text());
        },
        Qt::QueuedConnection);
}

CommonSearchFilterWidget::~CommonSearchFilterWidget() {
    qApp->removeEventFilter(this);
}

void CommonSearchFilterWidget::setOptions(CommonSearchFilterOptions options) {
    options.initialText = _options.initialText;
    const bool enabledAgain = _options.disabled && !options.disabled;
    _options = std::move(options);
    _field->setPlaceholderText(_options.label);
    _applyEnabled();
    _startFocusTimerIfNeeded();
    // A field that keeps the focus takes it back as soon as it takes keys again: typed before the next
    // refocus, they would go to whatever held the focus meanwhile. Not from the control the agent moved to
    // by Tab, which a closing dialog gives the focus back to.
    const bool tabbedAway = _tabbedTo && _tabbedTo->isVisible() && window()->focusWidget() == _tabbedTo;
    if (enabledAgain && _options.keepFocus && isVisible() && !tabbedAway) {
        _field->setFocus(Qt::OtherFocusReason);
    }
}

bool CommonSearchFilterWidget::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            _tabKeyDown = event->type() == QEvent::KeyPress;
    } else if (event->type() == QEvent::FocusIn) {
        // Only a move the agent made with the Tab key, or back to where the agent was when a dialog closes:
        // the toolkit names Tab as the reason too when it hands the focus on from a control that went (a
        // survey's answer, once chosen).
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool tabbed = _tabKeyDown && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason);
        if (widget && widget != _field && widget->window() == window() &&
            (tabbed || reason == Qt::PopupFocusReason))
            _tabbedTo = widget;
    }
    return QWidget::eventFilter(watched, event);
}

void CommonSearchFilterWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CommonSearchFilterWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _shown = true;
    _startFocusTimerIfNeeded();
}

std::unique_ptr<Timer> CommonSearchFilterWidget::_windowTimer() const {
    return DialogHost::servicesOf(this).timers->createTimer();
}

void CommonSearchFilterWidget::_startFocusTimerIfNeeded() {
    // Refocusing means nothing before the field is first shown, in its window.
    if (!_shown || !_options.keepFocus || _options.disabled)
        return;
    if (!_focusTimer) {
        _focusTimer = _windowTimer();
        connect(_focusTimer.get(), &Timer::timeout, this, [this] {
            // The timer runs on while the field is disabled, so the focus is back soon after it is enabled
            // again.
            if (_tabbedTo && _tabbedTo->hasFocus())
                return;
            // A press gives its control the focus, and a button that loses it before the release clicks
            // nothing: the field waits until the pointer lets go.
            if (QApplication::mouseButtons() != Qt::NoButton)
                return;
            if (_field->isEnabled() && isVisible())
                _field->setFocus(Qt::OtherFocusReason);
        });
        qApp->installEventFilter(this);
    }
    if (!_focusTimer->isActive())
        _focusTimer->start(kRefocusEvery, false);
}

void CommonSearchFilterWidget::_startDebounce() {
    if (!_debounce) {
        _debounce = _windowTimer();
        connect(_debounce.get(), &Timer::timeout, this, [this] {
            if (_options.onSearch)
                _options.onSearch(_field->text());
        });
    }
    _debounce->start(kSearchCalm, true);
}

void CommonSearchFilterWidget::_stopDebounce() {
    if (_debounce)
        _debounce->stop();
}

void CommonSearchFilterWidget::_applyEnabled() {
    // A field that keeps the focus keeps it in its box while disabled: an Enter typed meanwhile presses no
    // other control. (Any other field hands the focus on through its proxy.)
    if (_options.keepFocus)
        _focusParking->setEnabled(*_field, !_options.disabled);
    else
        _field->setEnabled(!_options.disabled);
    _disabledLook->setEnabled(_options.disabled);
    // Half-transparent and deaf to the pointer while disabled.
    setAttribute(Qt::WA_TransparentForMouseEvents, _options.disabled);
}

void CommonSearchFilterWidget::_setTextQuietly(const QString& text) {
    _quiet = true;
    _field->setText(text);
    _field->setCursorPosition(static_cast<int>(text.size()));
    _quiet = false;
}

void CommonSearchFilterWidget::putBack(const QString& text) {
    _stopDebounce();
    _lastText = text;
    _setTextQuietly(text);
}

void CommonSearchFilterWidget::_onTextChanged(const QString& text) {
    if (_quiet)
        return;
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))) {
        _submit();
        return;
    }
    if (text == _lastText)
        return;
    _stopDebounce();
    _lastText = text;
    if (!text.isEmpty())
        _startDebounce();
    else if (_options.onSearch)
        _options.onSearch(QString());
}

void CommonSearchFilterWidget::_submit() {
    if (_submitting)
        return;
    _stopDebounce();
    const QString text = withoutLineBreaks(_field->text());
    if (text.isEmpty()) {
        if (_field->text() != text)
            _setTextQuietly(text);
        _lastText = text;
        return;
    }
    if (_options.onSearch) {
        // The search may close the screen that holds this field.
        const QPointer<CommonSearchFilterWidget> alive(this);
        _submitting = true;
        try {
            _options.onSearch(_options.appendLineBreak ? text + QLatin1Char('\n') : text);
        } catch (...) {
            if (alive)
                _submitting = false;
            throw;
        }
        if (!alive)
            return;
        _submitting = false;
    }
    if (_options.clearAfterSubmit) {
        _lastText.clear();
        _setTextQuietly(QString());
    } else {
        _lastText = text;
        if (_field->text() != text)
            _setTextQuietly(text);
    }
}

void CommonSearchFilterWidget::_clear() {
    if (_options.onClear) {
        const QPointer<CommonSearchFilterWidget> alive(this);
        _options.onClear();
        if (!alive)
            return;
    }
    _stopDebounce();
    _lastText.clear();
    _setTextQuietly(QString());
    if (_options.onSearch)
        _options.onSearch(QString());
}

} // namespace quorvel
