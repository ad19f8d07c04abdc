"""Where the playground draws what, and the pixels its deterministic parts must show, for the
end-to-end tests of both builds."""
import float32_model as model
from x11_session import wait_until

TITLE = "Nevrane / Live neural graph"

BACKGROUND = (17, 27, 34)
LABEL_COLOUR = "221:233:230"
ACTIVE, INACTIVE = (48, 116, 96), (37, 53, 58)

# Regions, as (left, top, right, bottom).
OUTPUT_LABEL = (505, 338, 565, 366)
FIELD = (658, 176, 658 + 24 * 11, 176 + 24 * 11)


def card_probe(card):
    """A point inside card j, clear of its text and rounded corners."""
    return 36 + 115 * card + 95, 164 + 22


def hidden_disc_probe(unit):
    """A point in the lower half of hidden node i's disc, below its label."""
    return 305, 262 + 90 * unit + 25


def expected_field(m):
    """The decision field's pixels, as the capture's region() gives them."""
    colours = model.field_colours(m)
    rows = []
    for k in range(24):
        line = b"".join(bytes(colours[k][c]) * 11 for c in range(24))
        rows.extend([line] * 11)
    return b"".join(rows)


def settle(window, check, timeout):
    """The first capture of the window for which check(image) holds, or the last one taken."""
    last = []

    def attempt():
        last[:] = [window.capture()]
        return check(last[0])

    wait_until(attempt, timeout, interval=0.1)
    return last[0]
