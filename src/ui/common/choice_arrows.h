#pragma once

#include <QObject>

class QButtonGroup;

namespace quorvel {

// The keys of a choice whose every option applies itself (a sheet that closes on the option pressed): the
// arrows move the focus among the options and apply none, Enter or Space applies the focused one, and the
// focus starts on the option chosen. The toolkit's own arrows click the next option of an exclusive group
// once the focused one is checked.
class ChoiceArrows : public QObject {
    Q_OBJECT
public:
    // For the options of `group`, from now on; the keys go with the group.
    static void apply(QButtonGroup& group);
    // Gives the focus to the checked option of `group` (the first when none is).
    static void focusChosen(const QButtonGroup& group);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ChoiceArrows(QButtonGroup& group);

    QButtonGroup& _group;
};

} // namespace quorvel
