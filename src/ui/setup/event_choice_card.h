#pragma once

#include "core/domain/value_object/date_time.h"

#include <QFrame>
#include <QString>

#include <optional>

class QLabel;

namespace quorvel {

class EventCheckBox;

// The look of an event or show in the choice list: a white card with the name (two lines at most, shrunk to
// fit), the venue row (left out without a venue) and the date row ("Date not available" without a date), and
// a strip at the right, teal while chosen and grey otherwise, holding the check box, or "Ext" for an
// externally checked item not chosen. The whole card at 60 % opacity when externally checked.
// objectNames: choiceCardName, choiceCardVenue, choiceCardDate, choiceCardStrip, choiceCardBox,
// choiceCardExt.
class EventChoiceCard : public QFrame {
    Q_OBJECT
public:
    struct Look {
        int height;
        int stripWidth;
        int boxSide;
    };
    struct Lines {
        QString name;
        QString venue;
        std::optional<DateTime> date;
    };

    EventChoiceCard(const Look& look, const Lines& lines, bool selected, bool externallyChecked,
                    QWidget* parent = nullptr);

    bool isSelected() const { return _selected; }
    bool isExternallyChecked() const { return _external; }
    void setSelected(bool selected);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshStrip();

    bool _selected;
    bool _external;
    QWidget* _strip;
    EventCheckBox* _box;
    QLabel* _ext;
};

} // namespace quorvel
