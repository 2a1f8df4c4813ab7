"""Finds a known sound in what the program wrote to SDL's disk audio: the sound's own samples (as
playwave plays them through the same output, the sound layer's decoding included) are looked for
in the output by normalised cross-correlation, so a sound mixed with others or scaled by the
volume is still found, and "some bytes" are not mistaken for it. Standard library only.

    ref = reference_samples(build_dir, machine, 6101)
    found = find_sound(output_samples, ref)     # Match or None
"""
import operator
import os
import struct
import subprocess
import tempfile

from realwindow import fail, find_program, wait_until

RATE = 22050
LIBRARY = "D:\\Data\\KESTREL.ELF"
ENVELOPE = 220  # samples per envelope step (10 ms)


class Match:
    """Where a sound was found: `offset` (frames from the start of the output), `correlation`
    (normalised, 1.0 for the very samples), `gain` (output level over the sound's own level),
    `channels` of the output as read."""

    def __init__(self, offset, correlation, gain, channels):
        self.offset, self.correlation, self.gain, self.channels = offset, correlation, gain, channels

    def seconds(self):
        return self.offset / RATE

    def byte_offset(self):
        return self.offset * 2 * self.channels

    def __repr__(self):
        return "at %.2f s (correlation %.3f, gain %.3f, %d channel(s))" % (self.seconds(), self.correlation, self.gain,
                                                                          self.channels)


def read_samples(path):
    with open(path, "rb") as f:
        data = f.read()
    count = len(data) // 2
    return list(struct.unpack("<%dh" % count, data[:count * 2]))


def trim(samples):
    first = next((i for i, v in enumerate(samples) if v), len(samples))
    last = next((i for i in range(len(samples) - 1, -1, -1) if samples[i]), -1)
    return samples[first:last + 1]


def reference_samples(build_dir, machine, sound_id, library=LIBRARY):
    """The samples of sound `sound_id` of the disc's library, 22,050 Hz 16-bit: played by playwave
    through SDL's disk driver on `machine`, the left channel of the output (which is stereo, a mono
    sound's samples on both sides)."""
    playwave = find_program(build_dir, "playwave")
    with tempfile.TemporaryDirectory() as work:
        out = os.path.join(work, "ref.raw")
        env = dict(os.environ, TSQ_MACHINE_ROOT=machine, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=out)
        env.pop("DISPLAY", None)
        run = subprocess.run([playwave, library, str(sound_id)], env=env, capture_output=True, text=True, timeout=60)
        if run.returncode != 0:
            fail("playwave could not play sound %d: %s%s" % (sound_id, run.stdout, run.stderr))
        if "at 22050 Hz" not in run.stdout:
            fail("sound %d is not 22,050 Hz: %s" % (sound_id, run.stdout))
        samples = trim(channel_of(read_samples(out), 2))
    if len(samples) < RATE // 4:
        fail("sound %d has only %d samples" % (sound_id, len(samples)))
    return samples


def channel_of(samples, channels, which=0):
    return samples[which::channels] if channels > 1 else samples


def envelope(samples):
    return [sum(abs(v) for v in samples[i:i + ENVELOPE]) / ENVELOPE for i in range(0, len(samples) - ENVELOPE + 1, ENVELOPE)]


def _pearson_at(x, y, lag):
    n = len(y)
    seg = x[lag:lag + n]
    mx, my = sum(seg) / n, sum(y) / n
    a = [v - mx for v in seg]
    b = [v - my for v in y]
    num = sum(map(operator.mul, a, b))
    den = (sum(map(operator.mul, a, a)) * sum(map(operator.mul, b, b))) ** 0.5
    return num / den if den else 0.0


def _ncc(x, y, lag):
    """Normalised correlation of y with x[lag:], and the gain (least-squares scale of y in x)."""
    seg = x[lag:lag + len(y)]
    if len(seg) < len(y):
        return 0.0, 0.0
    num = sum(map(operator.mul, seg, y))
    yy = sum(map(operator.mul, y, y))
    xx = sum(map(operator.mul, seg, seg))
    if not xx or not yy:
        return 0.0, 0.0
    return num / (xx * yy) ** 0.5, num / yy


def _loudest_excerpt(ref, length):
    """The start of the loudest `length` samples of ref (by envelope steps)."""
    env = envelope(ref)
    steps = max(1, length // ENVELOPE)
    best, at = -1.0, 0
    for i in range(0, max(1, len(env) - steps + 1)):
        level = sum(env[i:i + steps])
        if level > best:
            best, at = level, i
    return at * ENVELOPE


def _best_lag(x, excerpt, lags):
    """The lag of `lags` where excerpt correlates best with x: the largest dot product. (Dividing by
    the segment's energy would let a decaying tone match one period late as well as in place.)"""
    n = len(excerpt)
    best = None
    for lag in lags:
        if lag < 0 or lag + n > len(x):
            continue
        score = sum(map(operator.mul, x[lag:lag + n], excerpt))
        if best is None or score > best[0]:
            best = (score, lag)
    return best[1] if best else None


def find_in_channel(x, ref, start=0, candidates=3):
    """The best Match of ref in the mono signal x, from sample `start` on, or None."""
    env_x, env_r = envelope(x), envelope(ref)
    first = start // ENVELOPE
    if len(env_x) - first < len(env_r) or not env_r:
        return None
    coarse = sorted(((_pearson_at(env_x, env_r, k), k) for k in range(first, len(env_x) - len(env_r) + 1)),
                    reverse=True)[:candidates]
    excerpt_at = _loudest_excerpt(ref, 4096)
    excerpt = ref[excerpt_at:excerpt_at + 4096]
    best = None
    for _, k in coarse:
        centre = k * ENVELOPE
        lag = _best_lag(x, excerpt, list(range(max(start, centre - ENVELOPE) + excerpt_at,
                                               centre + ENVELOPE + excerpt_at + 1)))
        if lag is None:
            continue
        correlation, gain = _ncc(x, ref, lag - excerpt_at)
        if best is None or correlation > best.correlation:
            best = Match(lag - excerpt_at, correlation, gain, 1)
    return best


def find_sound(samples, ref, start_byte=0):
    """The best Match of ref in an output of unknown layout, read as mono and as stereo (its left
    channel), from byte `start_byte` of the output on."""
    best = None
    for channels in (1, 2):
        x = channel_of(samples, channels)
        match = find_in_channel(x, ref, start_byte // (2 * channels))
        if match and (best is None or match.correlation > best.correlation):
            match.channels = channels
            best = match
    return best


def wait_for_sound(s, ref, start_byte=0, timeout=60.0, min_correlation=0.8, what="the sound"):
    """Waits until the whole of ref stands in what session s has written to its disk audio (from
    byte `start_byte` on), found with at least `min_correlation`; returns the Match. The output is
    written at the pace it is played, so a sound the program has started is there once it has
    been played out: the wait is for that, and its time-out means the sound never came."""
    best = [None]

    def found():
        match = find_sound(s.audio_samples(), ref, start_byte)
        if match and (best[0] is None or match.correlation > best[0].correlation):
            best[0] = match
        return match if match and match.correlation >= min_correlation else None

    return wait_until(found, timeout, what, interval=0.5, explain=lambda: " (best: %s)" % best[0])


def heard_samples(s, ref, sound_id, since=0):
    """The part of ref (the samples of sound `sound_id`) the program let play, from what it says:
    the sound started on a channel, and the channel's sound was cut short (silenced, or another
    sound started on it) after so many milliseconds; all of ref when it played through. A little
    is taken off a cut for the output's own blocks."""
    started = s.wait_for(r"^sound %d on \d+$" % sound_id, since=since, what="sound %d" % sound_id)
    channel = started.words.split()[-1]
    for event in s.events(started.index + 1):
        words = event.words.split()
        if words[:1] == ["sound"] and words[-2:] == ["on", channel]:
            seconds = max(0.1, (event.ms - started.ms) / 1000 - 0.05)
            return ref[:int(seconds * RATE)]
    return ref
