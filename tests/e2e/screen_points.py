"""Where the road's controls and their focus marks are in the program's 1280x720 window.

X input knows only points: they are kept here, in one place, next to what they touch, so a moved control is
mended once.
"""

# The events' shows switch: a point of its teal knob while it is on.
EVENTS_SHOWS_SWITCH = (111, 210)
RESUME_SCAN = (1114, 666)
# A point of the page's margin that the configuration résumé's veil darkens while it is open over the scan screen.
SCAN_PAGE_MARGIN = (70, 400)
# A point of the side bar off its buttons: orange while the device is offline, and its buttons lower.
SIDE_BAR_EMPTY = (30, 400)
# The scan screen's survey column, beside the scan column: its first option.
SURVEY_FIRST_OPTION = (870, 260)
# The manual search's first card: its status stripe on the left.
SEARCH_FIRST_CARD_STRIPE = (94, 387)
# The result panel: its status colour beside the button, and the dark "Stamp" button.
RESULT_PANEL_COLOUR = (150, 630)
# The band of the verdict at the result panel's top, left of its label: coloured for every verdict, however
# many cards the panel holds below it.
RESULT_VERDICT_BAND = (120, 380)
RESULT_STAMP_BUTTON = (300, 650)

# Points of the focus marks the keyboard road looks for: a teal ring drawn over a light control, or the white
# line inside the ring of a teal button (FOCUS_ON_TEAL), or a text field's own teal border.
LOGIN_FIELD_FOCUSED = (371, 260)
LOGIN_AGENT_FIELD_FOCUSED = (371, 438)
TUTORIAL_UNDERSTOOD_FOCUSED = (523, 597)  # on teal
ZONE_MAIN_ENTRANCE_FOCUSED = (600, 206)
# The filter card under the search field: first the period and sort line, then, once open, the period filter.
EVENTS_FILTER_FOCUSED = (77, 169)
EVENTS_PERIOD_TODAY_FOCUSED = (77, 216)  # the period filter's "Today" entry
# The first event of the list while the filter is open and its entries folded.
EVENT_FIRST_FOCUSED = (77, 376)
EVENTS_DOWNLOAD_FOCUSED = (879, 668)  # on teal
RESUME_SCAN_FOCUSED = (967, 666)  # on teal
MENU_SCAN_FOCUSED = (967, 666)  # on teal
GATE_A_FOCUSED = (600, 203)
# The scan screen's restore button, beside the scan field and the next control after it.
SCAN_RESTORE_FOCUSED = (697, 232)
GATE_CONFIRM_FOCUSED = (996, 463)  # on teal
SURVEY_FIRST_OPTION_FOCUSED = (870, 230)
# The side bar's home, gauge and log-out, as they sit while the device is online.
SIDE_BAR_HOME_FOCUSED = (10, 91)
SIDE_BAR_GAUGE_FOCUSED = (10, 144)
SIDE_BAR_LOG_OUT_FOCUSED = (10, 688)
# The scan screen's "My configuration" header, on its left edge.
CONFIG_RESUME_HEADER_FOCUSED = (89, 116)
# The manual search's first card, over its status stripe.
SEARCH_FIRST_CARD_FOCUSED = (93, 387)
LOG_OUT_CONFIRM_FOCUSED = (996, 433)  # on teal

# The scan screen's "Ticket details" pill, the details' "Mark down" (the ticket of the last "already entered"
# sample, its details scrolled to the button), the first of its three entries and the confirmation's button.
TICKET_DETAILS_FOCUSED = (628, 330)
DETAILS_MARK_DOWN_FOCUSED = (867, 505)  # on teal
MARK_DOWN_FIRST_ENTRY_FOCUSED = (194, 301)
MARK_DOWN_CONFIRM_FOCUSED = (996, 470)  # on teal
# The menu's Setup tab and its "Advanced settings" entry; the advanced settings' Backup tab, the backup card's
# two buttons (on teal), the manual backup's icon (green once it exists), the backup choice's "Restore" (on
# teal) and the restored notice's "Close" (on teal).
MENU_SETUP_TAB_FOCUSED = (328, 214)
MENU_ADVANCED_SETTINGS_FOCUSED = (78, 443)
ADVANCED_BACKUP_TAB_FOCUSED = (293, 143)
BACKUP_CREATE_FOCUSED = (100, 382)
BACKUP_RESTORE_FOCUSED = (680, 382)
BACKUP_MANUAL_ICON = (108, 320)
BACKUP_CHOICE_RESTORE_FOCUSED = (996, 494)
BACKUP_RESTORED_CLOSE_FOCUSED = (996, 440)

TEAL = (14, 152, 154)
FOCUS_ON_TEAL = (255, 255, 255)
GREEN = (0x27, 0xA8, 0x3C)
ORANGE = (0xFF, 0x98, 0x00)
RED = (0xD9, 0x31, 0x31)
STAMP_BUTTON_DARK = (0x33, 0x33, 0x33)
WHITE = (255, 255, 255)
# White and the page's grey under a dialog's backdrop, and under the résumé's veil.
WHITE_UNDER_DIALOG = (117, 117, 117)
SCAN_PAGE = (0xF0, 0xF0, 0xF0)
SCAN_PAGE_VEILED = (145, 145, 145)
# Points inside a teal button but off its text, to see it shown.
TUTORIAL_SHOWN = (530, 575)
PASSWORD_DIALOG_SHOWN = (1012, 450)
RESUME_SHOWN = (990, 645)
GATE_CONFIRM_SHOWN = (1012, 450)
LOG_OUT_CONFIRM_SHOWN = (1012, 422)
DOWNLOAD_SHOWN = (895, 650)
# The notice of a barcode typed on a screen that does not scan: the orange of the warning at the top, right of its text.
NOT_SCANNED_NOTICE = (910, 50)
# The session-ended notice's button.
SESSION_ENDED_OK_SHOWN = (1020, 430)
# The lost-connection alert: its red title bar, and its button.
ALERT_SHOWN = (300, 240)
ALERT_RED = (217, 49, 49)
ALERT_OK = (1050, 461)

