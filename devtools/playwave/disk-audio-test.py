#!/usr/bin/env python3
"""End-to-end check of the SDL audio path: playwave plays a WAVE resource through SDL's disk
audio driver, which writes the output's own format (22,050 Hz stereo 16-bit). A sound at that rate
must stand in the file exactly (8-bit samples made 16-bit, a mono sample on both sides), with
nothing but silence around it; a sound at another rate is resampled and must follow its samples.
A driver that does not exist stands for a machine without a sound card: playwave must say so and
fall back to the silent device.

    disk-audio-test.py PLAYWAVE ELFPACK
"""
import os
import struct
import subprocess
import sys
import tempfile


def wave_image(channels, rate, bits, frames):
    block = channels * bits // 8
    data = bytearray()
    for i in range(frames):
        for c in range(channels):
            if bits == 16:
                value = ((i * 613 + c * 4001) % 50000) - 25000
                data += struct.pack("<h", value if value != 0 else 1)
            else:
                data.append(((i * 7 + c * 50) % 250) + 3)
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * block, block, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + bytes(data)
    return b"RIFF" + struct.pack("<I", len(body)) + body, bytes(data)


def as_output(pcm, channels, bits):
    """The samples as the output plays them at its own rate: 16-bit stereo."""
    if bits == 8:
        values = [(b - 128) * 256 for b in pcm]
    else:
        values = list(struct.unpack("<%dh" % (len(pcm) // 2), pcm))
    frames = [values[i:i + channels] for i in range(0, len(values), channels)]
    return b"".join(struct.pack("<hh", f[0], f[-1]) for f in frames)


def correlation(a, b):
    n = min(len(a), len(b))
    ma, mb = sum(a[:n]) / n, sum(b[:n]) / n
    num = sum((x - ma) * (y - mb) for x, y in zip(a[:n], b[:n]))
    den = (sum((x - ma) ** 2 for x in a[:n]) * sum((y - mb) ** 2 for y in b[:n])) ** 0.5
    return num / den if den else 0.0


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def main():
    playwave, elfpack = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as work:
        cases = [(1, 22050, 16, 5000, 7), (2, 22050, 8, 3000, 8), (1, 11025, 16, 3000, 9)]
        files = []
        expected = {}
        for channels, rate, bits, frames, rid in cases:
            image, pcm = wave_image(channels, rate, bits, frames)
            path = os.path.join(work, "sound%d.wav" % rid)
            with open(path, "wb") as f:
                f.write(image)
            files += ["WAVE", str(rid), path]
            expected[rid] = (as_output(pcm, channels, bits), rate)
        # The library goes on drive C: of a machine of the test's own.
        machine = os.path.join(work, "machine")
        os.makedirs(os.path.join(machine, "C"))
        subprocess.run([elfpack, os.path.join(machine, "C", "SOUNDS.ELF")] + files, check=True, stdout=subprocess.DEVNULL)
        library = "C:\\SOUNDS.ELF"
        base_env = dict(os.environ, TSQ_MACHINE_ROOT=machine)

        for rid, (pcm, rate) in expected.items():
            out = os.path.join(work, "out%d.raw" % rid)
            env = dict(base_env, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=out)
            env.pop("DISPLAY", None)  # audio needs no display
            env.pop("WAYLAND_DISPLAY", None)
            run = subprocess.run([playwave, library, str(rid)], env=env, capture_output=True, text=True, timeout=40)
            if run.returncode != 0:
                fail("playwave %d exited %d: %s%s" % (rid, run.returncode, run.stdout, run.stderr))
            with open(out, "rb") as f:
                written = f.read()
            if rate != 22050:
                # Resampled: from its first sound on, the left channel follows the sound's samples
                # taken at the output's rate.
                frames = len(written) // 4
                left = list(struct.unpack("<%dh" % (2 * frames), written[:4 * frames])[0::2])
                start = next((i for i, v in enumerate(left) if v), len(left))
                own = list(struct.unpack("<%dh" % (len(pcm) // 2), pcm)[0::2])
                wanted = [own[min(len(own) - 1, i * rate // 22050)] for i in range(len(own) * 22050 // rate)]
                found = correlation(left[start:start + len(wanted)], wanted)
                if found < 0.9:
                    fail("sound %d at %d Hz: what was written follows its samples with correlation %.3f" % (rid, rate, found))
                print("sound %d at %d Hz: resampled, correlation %.3f" % (rid, rate, found))
                continue
            at = written.find(pcm)
            if at < 0:
                fail("sound %d: the %d bytes played are not in the %d bytes written" % (rid, len(pcm), len(written)))
            around = written[:at] + written[at + len(pcm):]
            if any(around):
                fail("sound %d: bytes other than silence around the samples" % rid)
            print("sound %d: %d bytes of samples found at offset %d of %d" % (rid, len(pcm), at, len(written)))

        env = dict(base_env, SDL_AUDIODRIVER="no-such-driver")
        run = subprocess.run([playwave, library, "7"], env=env, capture_output=True, text=True, timeout=40)
        if run.returncode != 3 or "no sound card" not in run.stderr or "silent device" not in run.stdout:
            fail("without a sound card: exit %d, %s%s" % (run.returncode, run.stdout, run.stderr))
        print("without a sound card: " + run.stdout.strip())


if __name__ == "__main__":
    main()
