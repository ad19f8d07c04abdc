"""The playground's network and its frame arithmetic in single precision, written independently
of the program: every +, -, *, / result is rounded to a 32-bit float, as the program computes."""
import math
import struct


def f32(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def add(a, b):
    return f32(a + b)


def sub(a, b):
    return f32(a - b)


def mul(a, b):
    return f32(a * b)


def div(a, b):
    return f32(a / b)


def nearest(value):
    """Rounds halves away from zero."""
    return int(math.floor(abs(value) + 0.5)) * (1 if value >= 0 else -1)


def softsign(x):
    return div(x, add(abs(x), 1.0))


INITIAL = [0.4, -0.6, 0.2, -0.3, 0.7, -0.4, 0.8, 0.5, 0.1, 0.6, -0.8, 0.3, 0.0]
RATE = f32(0.15)


def sample(k):
    a = float(2 * (k // 2) - 1)
    b = float(2 * (k % 2) - 1)
    return a, b, (1.0 if a != b else -1.0)


class Model:
    def __init__(self):
        self.hidden = [0.0, 0.0, 0.0]
        self.output = 0.0
        self.reset()

    def reset(self):
        self.p = [f32(v) for v in INITIAL]
        self.updates = 0

    def forward(self, a, b):
        p = self.p
        acc = p[12]
        for i in range(3):
            z = add(add(mul(p[3 * i], a), mul(p[3 * i + 1], b)), p[3 * i + 2])
            h = softsign(z)
            self.hidden[i] = h
            acc = add(acc, mul(h, p[9 + i]))
        self.output = softsign(acc)
        return self.output

    def train_step(self, a, b, target, rate):
        p = self.p
        y = self.forward(a, b)
        slope = sub(1.0, abs(y))
        d = mul(sub(y, target), mul(slope, slope))
        dv = mul(d, rate)
        for i in range(3):
            hs = sub(1.0, abs(self.hidden[i]))
            g = mul(mul(mul(p[9 + i], d), mul(hs, hs)), rate)
            p[3 * i] = sub(p[3 * i], mul(a, g))
            p[3 * i + 1] = sub(p[3 * i + 1], mul(b, g))
            p[3 * i + 2] = sub(p[3 * i + 2], g)
            p[9 + i] = sub(p[9 + i], mul(self.hidden[i], dv))
        p[12] = sub(p[12], dv)
        self.updates += 1

    def train_batch(self):
        for k in range(4):
            a, b, t = sample(k)
            self.train_step(a, b, t, RATE)

    def loss(self):
        total = 0.0
        for k in range(4):
            a, b, t = sample(k)
            e = sub(self.forward(a, b), t)
            total = add(total, mul(mul(e, e), 0.125))
        return total


def field_colours(model):
    """The decision field's 24 x 24 square colours, row by row."""
    rows = []
    for k in range(24):
        row = []
        for c in range(24):
            y = model.forward(sub(div(float(c), 11.5), 1.0), sub(div(float(k), 11.5), 1.0))
            v = nearest(mul(add(y, 1.0), 90.0))
            row.append((v + 50, 69, 190 - v // 2))
        rows.append(row)
    return rows


def selected_view(model, selected):
    """The hidden disc colours, hidden labels and output label for the selected sample."""
    a, b, _ = sample(selected)
    y = model.forward(a, b)
    discs, labels = [], []
    for h in model.hidden:
        v = nearest(mul(add(h, 1.0), 60.0))
        discs.append((v + 78, 87, 150))
        labels.append(str(nearest(mul(100.0, h))))
    return discs, labels, "%d%%" % nearest(mul(50.0, add(y, 1.0)))


def float_text(value):
    """Six significant digits, like a default-formatted stream."""
    return "%g" % value
