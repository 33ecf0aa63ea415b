#pragma once

#include "ui/shell/navigator.h"
#include "ui/shell/route_names.h"

#include <QList>
#include <QString>

class QWidget;

namespace quorvel {

// The one table of named routes through which every screen is reached.
class Routes {
public:
    // The screen of a name outside the table.
    static constexpr const char* fallbackRoute = RouteName::menu;

    // Every route in its order; each builds its screen anew, without parameters.
    static QList<Route> getRoutes();
    // The screen of that route name, compared exactly; a name outside the table gives the menu's screen, a
    // locked route none (the navigator opens it past its guard).
    static QWidget* getRouteByName(const QString& name);
};

} // namespace quorvel
