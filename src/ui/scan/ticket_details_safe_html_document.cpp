/*
 * Answers each resource request with an empty variant and counts it, fetching nothing.
 */
#include "ui/scan/ticket_details_safe_html_document.h"

namespace quorvel {

QVariant SafeHtmlDocument::loadResource(int, const QUrl&) {
    ++_refused;
    return {};
}

} // namespace quorvel
