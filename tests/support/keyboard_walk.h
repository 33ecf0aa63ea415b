#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

namespace quorvel::test::keyboard_walk {

// Where the system sends a key: an open popup's focused control (or the popup), else the focused control,
// else `window`.
QWidget* keyTarget(QWidget* window);
// Presses and releases `key` where the system would send it.
void press(QWidget* window, Qt::Key key);

// A control's class and the objectNames of it and its nearest parents: how a failure names it.
QString nameOf(const QWidget* control);

// One stop of a Tab chain: the control, whether Enter and Space work it, why it could not be seen while it
// held the focus (empty: it could), and its picture then and once the focus had moved on.
struct Stop {
    QPointer<QWidget> control;
    QString name;
    bool pressable = false;
    QString unseen;
    QImage focused;
    QImage unfocused;
};

// From the focus as it stands, Tab until a stop comes back (or `maxStops` were met); `settle` runs after each
// key. The control focused before the first Tab is a stop only when Tab reaches it again.
std::vector<Stop> walk(QWidget* window, const std::function<void()>& settle, int maxStops = 80);
// Tab from the focus as it stands until `name` holds the focus; false when the chain never gets there.
bool tabTo(QWidget* window, const QString& name, const std::function<void()>& settle, int maxSteps = 80);

// What lies over most of `control` in `window` (a veil, a panel opened over it), where a click would land
// instead; none: nullptr.
QWidget* coverOf(const QWidget& control, const QWidget& window);

// The buttons a person can click in `area` (none covered) that the stops never reached. A button inside a
// stop (a card's icon, a field's clear cross) is worked through that stop; the options of one exclusive
// choice are one stop, the arrows move among them.
QStringList unreachedButtons(const QWidget& area, const std::vector<Stop>& stops);

// Empty when the stop can be seen in `window`: shown, not covered by its parents' edges nor by what lies
// over it, inside the window and of some size; else why not.
QString whyUnseen(const QWidget& stop, const QWidget& window);

// How strong the focus mark is: the pixels that the focus changes clearly (by a channel difference of a
// quarter of the range), counted in rings of one pixel around the control. A ring of the theme's mark counts
// over two; a tint, a thin line, or nothing at all, less than one.
double markRings(const QImage& focused, const QImage& unfocused);
// Whether the two pictures show the control differently.
bool differ(const QImage& a, const QImage& b);

// A control worked by Enter and Space (a button, a tab, a card, a toggle), as opposed to one that takes text,
// a list, a chart or a slider.
bool isPressable(const QWidget& control);

} // namespace quorvel::test::keyboard_walk
