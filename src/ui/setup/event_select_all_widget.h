#pragma once

#include <QWidget>

#include <functional>

class QLabel;

namespace quorvel {

class EventCheckBox;

// "All" and a check box. A tap on the row inverts the value and calls back, even while disabled (the list
// may still be loading); a tap on the box does the same, but nothing while disabled. Enter or Space on the
// focused row works as a tap on the row.
// objectNames: eventSelectAll, selectAllLabel, selectAllBox.
class EventSelectAllWidget : public QWidget {
    Q_OBJECT
public:
    EventSelectAllWidget(bool value, std::function<void(bool)> onChanged, bool disabled,
                         QWidget* parent = nullptr);

    // The owner's values at each build.
    void setValues(bool value, bool disabled);
    bool value() const { return _value; }
    bool isMarkedDisabled() const { return _disabled; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _onSelectAllShow();
    void refresh();

    bool _value;
    bool _disabled;
    std::function<void(bool)> _onChanged;
    QLabel* _label;
    EventCheckBox* _box;
};

} // namespace quorvel
