#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace quorvel {

// The controls inside `area` that Tab stops at, in the order of the focus chain: as the toolkit's own Tab
// goes, one that hands its focus to another (a view's viewport) is no stop.
QList<QWidget*> tabStopsIn(const QWidget& area);

// Puts `replacement` and its stops where `old` stands in the Tab chain. A control made later than its
// neighbours joins the chain at its end (after the side bar, say): a part rebuilt in place keeps its place.
void takeTabPlace(const QWidget& old, QWidget& replacement);
// Puts `part` and its stops just before `next` in the Tab chain: a part made later than the controls it
// stands before.
void placeBeforeInTabChain(QWidget& part, const QWidget& next);

// The agent's focus across the rebuild of a part of a screen, so that the next key is not lost with the old
// part: taken from the old part before, given to the new part after, on its control of the same name where
// there is one, else on its first stop.
class FocusAcrossRebuild {
public:
    // Notes whether `old` (none: nothing built yet) holds the focus, and on which control.
    explicit FocusAcrossRebuild(const QWidget* old);
    // Shows `rebuilt` and gives it the focus, when the old part held it and `rebuilt` does not hold it yet.
    void giveTo(QWidget& rebuilt) const;

private:
    bool _held = false;
    QString _name;
};

} // namespace quorvel
