#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

namespace quorvel {

// A titled column of radio rows of which one is chosen; a tap on the radio or anywhere on its row chooses.
// The pickers of the manual search are built on it.
class TicketSearchChoiceList : public QWidget {
    Q_OBJECT
public:
    TicketSearchChoiceList(const QString& title, const QStringList& labels, int current,
                           std::function<void(int)> onChanged, const QString& rowNamePrefix,
                           QWidget* parent = nullptr);

    int current() const { return _current; }

private:
    int _current;
};

} // namespace quorvel
