#pragma once

#include <QLabel>
#include <QString>

namespace quorvel {

// A label that shows its text as it is. A QLabel guesses the format: a text from the server, a buyer, a file
// or the scanner that starts like HTML would be laid out as rich text, and an <img src> in it read from the
// local disk on the window's thread (a FIFO holds the window). Every label of the program is one of these;
// a label that needs rich text asks for it by name, over texts it escaped itself.
class PlainLabel : public QLabel {
public:
    explicit PlainLabel(QWidget* parent = nullptr);
    explicit PlainLabel(const QString& text, QWidget* parent = nullptr);
};

// A tooltip shows rich text by the same guess: this one shows the text as it is.
QString plainToolTip(const QString& text);

} // namespace quorvel
