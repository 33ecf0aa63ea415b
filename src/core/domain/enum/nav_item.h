#pragma once

#include <string>

namespace quorvel {

// The item of the navigation bars that a screen marks as current.
enum class NavItem { connect, gauge, home, none, search, survey, surveyLog };

inline std::string toString(NavItem item) {
    switch (item) {
    case NavItem::connect:
        return "NavItem.connect";
    case NavItem::gauge:
        return "NavItem.gauge";
    case NavItem::home:
        return "NavItem.home";
    case NavItem::none:
        return "NavItem.none";
    case NavItem::search:
        return "NavItem.search";
    case NavItem::survey:
        return "NavItem.survey";
    case NavItem::surveyLog:
        return "NavItem.surveyLog";
    }
    return {};
}

} // namespace quorvel
