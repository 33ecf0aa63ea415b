#pragma once

namespace quorvel {

// The names of the program's routes, as the route table, the navigation and the stored previous screen use them.
struct RouteName {
    static constexpr char login[] = "/login";
    static constexpr char accessConfigChoice[] = "/access_config_choice";
    static constexpr char tutorial[] = "/tutorial";
    static constexpr char eventChoice[] = "/event_choice";
    static constexpr char downloadTickets[] = "/download_tickets";
    static constexpr char downloadedTicketsResume[] = "/downloaded_tickets_resume";
    static constexpr char menu[] = "/menu";
    static constexpr char settings[] = "/settings";
    static constexpr char advancedSettings[] = "/advanced_settings";
    static constexpr char infos[] = "/infos";
    static constexpr char scanTickets[] = "/scan_tickets";
    static constexpr char gateChoice[] = "/gate_choice";
    static constexpr char barcodeAuditErrorList[] = "/barcode_audit_error_list";
    static constexpr char logsViewer[] = "/logs_viewer";
    static constexpr char test[] = "/test";
};

} // namespace quorvel
