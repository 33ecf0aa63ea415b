"""Where the road's controls are in the program's 1280x720 window, and how to reach a day of the period calendar.

X input knows only points: they are kept here, in one place, next to what they touch, so a moved control is
mended once.
"""

import datetime

LOGIN_FIELD = (670, 260)
TUTORIAL_UNDERSTOOD = (670, 597)
ZONE_MAIN_ENTRANCE = (600, 232)
# The events' shows switch: a point of its teal knob while it is on, and where to click it.
EVENTS_SHOWS_SWITCH = (111, 210)
EVENTS_SHOWS_TOGGLE = (100, 220)
EVENTS_OPEN_FILTER = (140, 179)  # "Increase date" under the period line
EVENTS_PERIOD_CHOICES = (1237, 169)
EVENTS_PERIOD_CALENDAR = (190, 256)  # "Select from the calendar"
# With the filter open, the check boxes of the first two events of the list (the second one dimmed: the server
# checks it).
EVENT_CHECK_BOXES = ((1237, 385), (1237, 490))
# A point of the second event's box, dimmed: the server checks it.
EVENT_SECOND_DIMMED = (1222, 456)
EVENTS_DOWNLOAD = (1066, 668)
RESUME_SCAN = (1114, 666)
GATE_A = (600, 220)
GATE_CONFIRM = (1050, 463)
SIDE_BAR_HOME = (30, 91)
SIDE_BAR_LOG_OUT = (30, 688)
# A point of the side bar off its buttons: orange while the device is offline, and its buttons lower.
SIDE_BAR_EMPTY = (30, 400)
LOG_OUT_CONFIRM = (1050, 433)
# The scan screen's survey column, beside the scan column: its first option.
SURVEY_FIRST_OPTION = (870, 260)
# The manual search's first card, under the search field, and its status stripe on the left.
SEARCH_FIRST_CARD = (415, 387)
SEARCH_FIRST_CARD_STRIPE = (94, 387)
# The result panel: its status colour beside the button, and the dark "Stamp" button.
RESULT_PANEL_COLOUR = (150, 630)
# The band of the verdict at the result panel's top, left of its label: coloured for every verdict, however
# many cards the panel holds below it.
RESULT_VERDICT_BAND = (120, 380)
RESULT_STAMP_BUTTON = (300, 650)

TEAL = (14, 152, 154)
GREEN = (0x27, 0xA8, 0x3C)
ORANGE = (0xFF, 0x98, 0x00)
RED = (0xD9, 0x31, 0x31)
STAMP_BUTTON_DARK = (0x33, 0x33, 0x33)
# Points inside a teal button but off its text, to see it shown.
TUTORIAL_SHOWN = (530, 575)
PASSWORD_DIALOG_SHOWN = (1012, 450)
RESUME_SHOWN = (990, 645)
GATE_CONFIRM_SHOWN = (1012, 450)
LOG_OUT_CONFIRM_SHOWN = (1012, 422)
DOWNLOAD_SHOWN = (895, 650)
# The lost-connection alert: its red title bar, and its button.
ALERT_SHOWN = (300, 240)
ALERT_RED = (217, 49, 49)
ALERT_OK = (1050, 461)


def calendar_cell(popup, day, shown_month_first, first_day_of_week=6):
    """The centre of `day`'s cell in the period calendar, a popup window of geometry (x, y, width, height)
    showing the month that starts with `shown_month_first`.

    The calendar lays its month out as Qt does: the 1st sits in its weekday's column of the first row, unless
    that is the first column, when a whole week of the month before comes first. Columns start on Sunday
    (`first_day_of_week` is Python's weekday number of the first column)."""
    x, y, width, height = popup
    margin_x, margin_top, nav_bar, margin_bottom = 15, 12, 26, 12
    column_of_first = (shown_month_first.weekday() - first_day_of_week) % 7
    if column_of_first < 1:
        column_of_first += 7
    index = column_of_first + (day - shown_month_first).days
    row, column = divmod(index, 7)
    cell_width = (width - 2 * margin_x) / 7
    cell_height = (height - margin_top - nav_bar - margin_bottom) / 7  # the weekday header, then six weeks
    return (round(x + margin_x + (column + 0.5) * cell_width),
            round(y + margin_top + nav_bar + (row + 1.5) * cell_height))


def month_first(day):
    return datetime.date(day.year, day.month, 1)
