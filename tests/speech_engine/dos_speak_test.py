#!/usr/bin/env python3
"""SPEAK.COM in DOSBox, its sound recorded, against the host engine.

DOSBox runs headless with SDL's disk audio driver, which writes DOSBox's
mixer output (signed 16-bit stereo at 22050 Hz) to a file in real time. Each
case speaks one text with SPEAK.COM and then an empty text, whose closing
silence keeps DOSBox running until the last block has reached the file. The
recording must match morvelin-speak's output for the same text: the same
duration of sound within 5 % and a correlation of at least 0.9 between the
10 ms RMS envelopes.

  dos_speak_test.py --speak-com SPEAK.COM --morvelin-speak PATH
                    --dosbox PATH [--case NAME]... [--keep]
"""

import argparse
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

CASES = {
    "phrase": "EREHT OLLEH",
    "sentence": "Hello there, how are you? 42.",
}

CONFIG = """\
[sdl]
fullscreen=false
output=surface
[dosbox]
machine=svga_s3
memsize=4
[cpu]
core=normal
cputype=auto
cycles=max
[mixer]
nosound=false
rate=22050
blocksize=1024
prebuffer=20
[midi]
mpu401=none
mididevice=none
[sblaster]
sbtype=sb16
sbbase=220
irq=7
dma=1
hdma=5
oplmode=none
[gus]
gus=false
[speaker]
pcspeaker=true
pcrate=22050
tandy=off
disney=false
[joystick]
joysticktype=none
[dos]
xms=false
ems=false
umb=false
keyboardlayout=none
[autoexec]
@echo off
mount c "{folder}"
c:
SET BLASTER=A220 I7 D1 H5 T6
SPEAK TEXT.TXT
IF ERRORLEVEL 1 ECHO failed >>STATUS.TXT
SPEAK EMPTY.TXT
exit
"""

WINDOW = 0.010  # seconds per envelope value


def envelope(samples, rate):
    n = int(rate * WINDOW)
    return [math.sqrt(sum(x * x for x in samples[i:i + n]) / n)
            for i in range(0, len(samples) - n + 1, n)]


def sounding(env):
    """The span of envelope values above a tenth of the loudest."""
    threshold = max(env) / 10 if env else 0
    loud = [i for i, e in enumerate(env) if e > threshold]
    return (loud[0], loud[-1] + 1) if loud else (0, 0)


def correlation(a, b):
    n = min(len(a), len(b))
    a, b = a[:n], b[:n]
    ma, mb = sum(a) / n, sum(b) / n
    cov = sum((x - ma) * (y - mb) for x, y in zip(a, b))
    va = math.sqrt(sum((x - ma) ** 2 for x in a))
    vb = math.sqrt(sum((y - mb) ** 2 for y in b))
    return cov / (va * vb) if va and vb else 0.0


def host_envelope(speak, text, folder):
    path = os.path.join(folder, "host.txt")
    with open(path, "wb") as f:
        f.write(text.encode("cp437") + b"\r\n")
    wav = os.path.join(folder, "host.wav")
    subprocess.run([speak, path, "--wav", wav], check=True)
    with wave.open(wav) as w:
        rate = w.getframerate()
        data = w.readframes(w.getnframes())
    return envelope([b - 128 for b in data], rate)


def dos_envelope(options, text, folder):
    shutil.copy(options.speak_com, os.path.join(folder, "SPEAK.COM"))
    with open(os.path.join(folder, "TEXT.TXT"), "wb") as f:
        f.write(text.encode("cp437") + b"\r\n")
    with open(os.path.join(folder, "EMPTY.TXT"), "wb") as f:
        f.write(b"\r\n")
    config = os.path.join(folder, "dosbox.conf")
    with open(config, "w") as f:
        f.write(CONFIG.format(folder=folder))
    raw = os.path.join(folder, "out.raw")
    environment = dict(os.environ, SDL_VIDEODRIVER="dummy",
                       SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=raw,
                       SDL_DISKAUDIODELAY="46", HOME=folder)
    with open(os.path.join(folder, "dosbox.log"), "wb") as log:
        subprocess.run([options.dosbox, "-noconsole", "-conf", config],
                       cwd=folder, env=environment, stdin=subprocess.DEVNULL,
                       stdout=log, stderr=subprocess.STDOUT, timeout=120,
                       check=False)
    # DOSBox opens a redirection even when the IF is false: the file is
    # always there, the word only on failure.
    status = os.path.join(folder, "STATUS.TXT")
    if os.path.exists(status) and b"failed" in open(status, "rb").read():
        raise AssertionError("SPEAK.COM ended with an error")
    with open(raw, "rb") as f:
        data = f.read()
    count = len(data) // 4
    left = struct.unpack(f"<{count * 2}h", data[:count * 4])[0::2]
    return envelope(left, 22050)


def run_case(options, name):
    text = CASES[name]
    folder = tempfile.mkdtemp(prefix=f"speak-{name}-")
    try:
        host = host_envelope(options.morvelin_speak, text, folder)
        dos = dos_envelope(options, text, folder)
        h0, h1 = sounding(host)
        d0, d1 = sounding(dos)
        host_seconds = (h1 - h0) * WINDOW
        dos_seconds = (d1 - d0) * WINDOW
        # The best alignment within a few frames of the onsets.
        best = max(correlation(host[h0:h1], dos[d0 + lag:d1 + lag])
                   for lag in range(-3, 4) if d0 + lag >= 0)
        ratio = dos_seconds / host_seconds if host_seconds else 0
        print(f"{name}: host {host_seconds:.2f} s, DOS {dos_seconds:.2f} s "
              f"(ratio {ratio:.3f}), envelope correlation {best:.3f}")
        ok = abs(ratio - 1) <= 0.05 and best >= 0.9
        if not ok:
            print(f"{name}: FAILED (folder {folder})")
        return ok
    finally:
        if not options.keep:
            shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--speak-com", required=True)
    parser.add_argument("--morvelin-speak", required=True)
    parser.add_argument("--dosbox", default="dosbox")
    parser.add_argument("--case", action="append")
    parser.add_argument("--keep", action="store_true")
    options = parser.parse_args()
    if shutil.which(options.dosbox) is None:
        print("SKIPPED: dosbox is not installed")
        return 77
    ok = True
    for name in options.case or CASES:
        ok = run_case(options, name) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
