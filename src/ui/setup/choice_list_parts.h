#pragma once

#include "ui/common/common_search_filter_widget.h"

#include <QString>

#include <functional>

class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QWidget;

namespace quorvel::choice_list_parts {

// The search field of a choice list and its refresh icon (objectName `refreshName`) at its right.
QHBoxLayout* searchRow(QWidget* owner, CommonSearchFilterOptions options, const QString& refreshName,
                       std::function<void()> onRefresh);

// The faces of a choice list, in this order: the progress ring (`<prefix>Loading`), the tiles in a vertical
// scroll area (`<prefix>Scroll`) and the message when there is nothing to list.
QStackedWidget* listBody(QWidget* owner, QWidget* tiles, QLabel* noResult, const QString& prefix);

} // namespace quorvel::choice_list_parts
