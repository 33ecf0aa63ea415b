#pragma once

class QKeyEvent;
class QObject;
class QWidget;

namespace quorvel {

// What the window's key readers tell apart in a key and in the control it goes to.

// A character a scanner or a person types: printable, without a command modifier.
bool isTypedCharacter(const QKeyEvent& key);

// A control a person or a scanner types text into: a field, a text box, a spin box.
bool takesTypedText(const QWidget& widget);

// The first receiver of a key: the open popup's focused control (or the popup), else the focused control;
// with no focus anywhere, the window the key was sent to. A key ignored there travels up to the parents.
bool isFirstReceiverOfKeys(const QObject* watched);

} // namespace quorvel
