/*
 * Climbs from a widget, itself included, to the nearest ancestor holding a dialog host; a null
 * widget finds none, so servicesOf() throws.
 */
#include "ui/common/dialog_host.h"

#include <QWidget>

#include <stdexcept>

namespace quorvel {

DialogHost* DialogHost::of(const QWidget* widget) {
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        // Direct children only, so a host deeper down is not taken.
        if (auto* host = at->findChild<DialogHost*>(QString(), Qt::FindDirectChildrenOnly))
            return host;
    }
    return nullptr;
}

const WindowServices& DialogHost::servicesOf(const QWidget* widget) {
    const DialogHost* host = of(widget);
    if (!host)
        throw std::logic_error("a window's services asked for outside a window");
    return host->services();
}

} // namespace quorvel
