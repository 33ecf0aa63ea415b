#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace quorvel {

// A picture file walked part by part before any decoding, and the same file with only the parts its pixels
// need. A decoder reads a picture's text, colour profile and metadata with its header, inflating what is
// compressed and copying it, whatever the size of the picture: megabytes for one pixel. None of them changes
// what a photo shows.
struct WalkedPicture {
    // The parts ran whole to the end the file gives: a decoder refuses any other file.
    bool whole = false;
    // The file handed to the decoder.
    QByteArray kept;
    // The parts left out.
    int droppedParts = 0;
};

// A file copied in stretches between the parts left out of it.
class PartsLeftOut {
public:
    explicit PartsLeftOut(const QByteArray& bytes) : _bytes(bytes) {}

    // Leaves out the bytes from `from` up to `to`, after the parts left out before.
    void leaveOut(qsizetype from, qsizetype to);

    int count() const { return _count; }

    // The file up to `end` without the parts left out; the file as it came, without a copy, when none was.
    QByteArray keptUpTo(qsizetype end);

private:
    const QByteArray& _bytes;
    QByteArray _kept;
    qsizetype _copiedUpTo = 0;
    int _count = 0;
};

} // namespace quorvel
