/*
 * Keeps one process-wide record and answers lookups with copies, so a later change does not reach
 * a value already handed out. An unknown key gives nullopt and adds no entry.
 */
#include "core/platform/crash_report_context.h"

namespace quorvel {

CrashReportContext& CrashReportContext::instance() {
    static CrashReportContext context;
    return context;
}

std::optional<std::string> CrashReportContext::tag(const std::string& key) const {
    const auto it = _tags.find(key);
    if (it == _tags.end())
        return std::nullopt;
    return it->second;
}

std::optional<CrashReportContext::Json> CrashReportContext::context(const std::string& name) const {
    const auto it = _contexts.find(name);
    if (it == _contexts.end())
        return std::nullopt;
    return it->second;
}

// A reference taken earlier from user() stays valid and reads as empty afterwards.
void CrashReportContext::clear() {
    _tags.clear();
    _contexts.clear();
    _user.reset();
}

} // namespace quorvel
