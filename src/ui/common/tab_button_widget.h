#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QVariant>

#include <functional>

namespace quorvel {

// One tab of a row of tabs (the settings page's). The tab values are QVariants (the caller's enumeration as
// an int, say): the button is selected when its value equals the selected one. The caller's "focus node" is
// the button itself: the caller moves the focus with setFocus() and hears where it is from focusChanged;
// `focused` is the caller's record that this tab holds the focus. Colours are resolved again at every change
// of hover or focus.
class TabButtonWidget : public QAbstractButton {
    Q_OBJECT
public:
    TabButtonWidget(const QVariant& value, const QVariant& selectedValue, const QString& label,
                    std::function<void()> onPressed, bool focused, bool autofocus, QWidget* parent = nullptr);

    const QVariant& value() const { return _value; }
    // The caller's record that this tab holds the focus, kept as the focus moves between rebuilds.
    void setFocusedFlag(bool focused);
    bool isSelected() const { return _value == _selectedValue; }
    bool isHovered() const { return _hovered; }

    QColor backgroundColor() const;
    QColor textColor() const;
    QColor outlineColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void focusChanged(bool hasFocus);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QVariant _value;
    QVariant _selectedValue;
    bool _focused;
    bool _autofocus;
    bool _hovered = false;
};

} // namespace quorvel
