/*
 * Supplies the two building blocks of a choice list: a search row with a refresh button, and a
 * stack of loading, list and empty faces. Both functions only assemble widgets; the caller places
 * the results and switches the faces.
 */
#include "ui/setup/choice_list_parts.h"

#include "ui/common/control_scroll_area.h"
#include "ui/common/svg_icon.h"
#include "ui/shell/circular_progress_indicator.h"
#include "ui/theme/custom_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel::choice_list_parts {

// The returned row has no parent yet, so the caller must add it to a layout of the owner, whose
// children the two widgets already are.
QHBoxLayout* searchRow(QWidget* owner, CommonSearchFilterOptions options, const QString& refreshName,
                       std::function<void()> onRefresh) {
    auto* search = new CommonSearchFilterWidget(std::move(options), owner);
    auto* refresh = new QToolButton(owner);
    refresh->setObjectName(refreshName);
    refresh->setCursor(Qt::PointingHandCursor);
    refresh->setAutoRaise(true);
    refresh->setIconSize(QSize(28, 28));
    refresh->setIcon(QIcon(svg_icon::pixmap(QStringLiteral("assets/icones/refresh.svg"), 28,
                                            CustomTheme::teal, owner->devicePixelRatioF())));
    // With the owner as context, the connection ends when the owner is destroyed, so the callback
    // may use it.
    QObject::connect(refresh, &QToolButton::clicked, owner, std::move(onRefresh));
    auto* row = new QHBoxLayout;
    row->addWidget(search, 1);
    row->addWidget(refresh, 0, Qt::AlignVCenter);
    return row;
}

// Takes over the tiles and the message label by reparenting them into the stack. The page indexes
// follow the order of adding: 0 ring, 1 tiles, 2 message. A new stack stands on page 0, so it
// starts as loading.
QStackedWidget* listBody(QWidget* owner, QWidget* tiles, QLabel* noResult, const QString& prefix) {
    auto* body = new QStackedWidget(owner);
    auto* ring = new QWidget(body);
    ring->setObjectName(prefix + QStringLiteral("Loading"));
    auto* ringLayout = new QVBoxLayout(ring);
    ringLayout->addWidget(new CircularProgressIndicator(CustomTheme::teal, CustomTheme::border, 4), 0,
                          Qt::AlignHCenter | Qt::AlignTop);
    ringLayout->addStretch(1);
    auto* scroll = newControlScrollArea(body);
    scroll->setObjectName(prefix + QStringLiteral("Scroll"));
    // The tiles follow the viewport's width; with the horizontal bar off, anything wider could not
    // be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(tiles);
    noResult->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    noResult->setStyleSheet(QStringLiteral("font-size: 18px; color: %1;").arg(CustomTheme::textDark.name()));
    body->addWidget(ring);
    body->addWidget(scroll);
    body->addWidget(noResult);
    return body;
}

} // namespace quorvel::choice_list_parts
