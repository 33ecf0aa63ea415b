/*
 * The flag is set before the signal goes out, so wait() suspends only while finish() is still to
 * come.
 */
#include "ui/common/dialog_closing.h"

#include <qcoro/qcorosignal.h>

namespace quorvel {

void DialogClosing::finish() {
    if (_finished)
        return;
    _finished = true;
    emit finished();
}

QCoro::Task<> DialogClosing::wait() {
    if (!_finished)
        co_await qCoro(this, &DialogClosing::finished);
}

} // namespace quorvel
