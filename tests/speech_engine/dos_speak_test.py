#!/usr/bin/env python3
"""SPEAK.COM in DOSBox, its sound recorded, against the host engine.

DOSBox runs headless with SDL's disk audio driver, which writes DOSBox's
mixer output (signed 16-bit stereo at 22050 Hz) to a file in real time. Each
case speaks one text with SPEAK.COM and then an empty text, whose closing
silence keeps DOSBox running until the last block has reached the file. The
recording must match morvelin-speak's output for the same text: the same
duration of sound within 5 % and a correlation of at least 0.9 between the
10 ms RMS envelopes. STATE.COM, run before and after SPEAK, must find the
interrupt vectors, the interrupt controllers' masks, the speaker gate and
the timer's rate as they were.

  dos_speak_test.py --speak-com SPEAK.COM --state-com STATE.COM
                    --clock-com CLOCK.COM --samples-com SAMPLES.COM
                    --morvelin-speak PATH
                    --dosbox PATH [--real-time] [--case NAME]... [--keep]

--real-time runs the cases at DOSBox's default speed instead, timed with
CLOCK.COM (speak_timing.py): the wait and the run time, the match with the
host engine, the PC speaker's end without a click, a wrong IRQ found at
once.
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

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "lib"))
import dosbox_runner  # noqa: E402
import speak_timing  # noqa: E402

# Name: text, SPEAK's options, DOSBox's CPU cycles, least correlation, the
# card's IRQ, the IRQ that BLASTER names, whether the BIOS left the second
# controller's IRQ 9 masked.
CASES = {
    "phrase": ("EREHT OLLEH", "", "max", 0.9, 7, 7, False),
    "sentence": ("Hello there, how are you? 42.", "", "max", 0.9, 7, 7, False),
    # A processor too slow to synthesise as fast as the sound plays: the
    # sound starts late enough to play without a gap.
    "slow_processor": ("EREHT OLLEH", "", "1000", 0.9, 7, 7, False),
    "pc_speaker": ("EREHT OLLEH", "/P", "max", 0.9, 7, 7, False),
    # A card on the second interrupt controller, as DOSBox offers it.
    "irq_9": ("EREHT OLLEH", "", "max", 0.9, 9, 9, False),
    # A card set to IRQ 2, which reaches an AT's processor as IRQ 9, on a
    # BIOS that keeps IRQ 9 masked until a driver asks for it.
    "irq_2_is_irq_9": ("EREHT OLLEH", "", "max", 0.9, 9, 2, True),
}

# MASK9.COM: masks IRQ 9 at the second interrupt controller.
#   in al, 0A1h / or al, 2 / out 0A1h, al / ret
MASK_IRQ_9 = bytes([0xE4, 0xA1, 0x0C, 0x02, 0xE6, 0xA1, 0xC3])

MACHINE = """\
[sdl]
fullscreen=false
output=surface
[dosbox]
machine=svga_s3
memsize=4
[cpu]
core=normal
cputype=auto
cycles={cycles}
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
irq={irq}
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
"""

SPEAK_CASE = """\
SET BLASTER={blaster}
{prepare}
STATE BEFORE.BIN
SPEAK {options} TEXT.TXT
IF ERRORLEVEL 1 ECHO failed >>STATUS.TXT
IF ERRORLEVEL 3 ECHO no interrupt >>STATUS.TXT
STATE AFTER.BIN
SPEAK EMPTY.TXT
"""

WINDOW = 0.010  # seconds per envelope value


def envelope(samples, rate):
    """RMS about the straight line through each 10 ms, after a light
    low-pass: the PC speaker's pulses leave a carrier near 11 kHz and a DC
    level behind, and its slow ramps to and from rest are not sound."""
    smooth = [(samples[i] + samples[i + 1] + samples[i + 2] + samples[i + 3]) / 4
              for i in range(len(samples) - 3)]
    n = int(rate * WINDOW)
    centre = (n - 1) / 2
    spread = sum((k - centre) ** 2 for k in range(n))
    values = []
    for i in range(0, len(smooth) - n + 1, n):
        window = smooth[i:i + n]
        mean = sum(window) / n
        slope = sum((k - centre) * x for k, x in enumerate(window)) / spread
        values.append(math.sqrt(sum((x - mean - slope * (k - centre)) ** 2
                                    for k, x in enumerate(window)) / n))
    return values


def sounding(env):
    """The span from the first to the last run of at least three values
    above a tenth of the loudest (a lone click is not speech)."""
    threshold = max(env) / 10 if env else 0
    runs = []
    start = None
    for i, e in enumerate(env + [0]):
        if e > threshold and start is None:
            start = i
        elif e <= threshold and start is not None:
            if i - start >= 3:
                runs.append((start, i))
            start = None
    return (runs[0][0], runs[-1][1]) if runs else (0, 0)


def correlation(a, b):
    n = min(len(a), len(b))
    a, b = a[:n], b[:n]
    ma, mb = sum(a) / n, sum(b) / n
    cov = sum((x - ma) * (y - mb) for x, y in zip(a, b))
    va = math.sqrt(sum((x - ma) ** 2 for x in a))
    vb = math.sqrt(sum((y - mb) ** 2 for y in b))
    return cov / (va * vb) if va and vb else 0.0


def host_samples(speak, text, folder):
    """morvelin-speak's samples (unsigned 8-bit) for the text, and their
    rate."""
    path = os.path.join(folder, "host.txt")
    with open(path, "wb") as f:
        f.write(text.encode("cp437") + b"\r\n")
    wav = os.path.join(folder, "host.wav")
    subprocess.run([speak, path, "--wav", wav], check=True)
    with wave.open(wav) as w:
        return w.readframes(w.getnframes()), w.getframerate()


def host_envelope(speak, text, folder):
    data, rate = host_samples(speak, text, folder)
    return envelope([b - 128 for b in data], rate)


def run_dosbox(dosbox, folder, steps, cycles="max", irq=7, timeout=120):
    """Runs the DOS commands in steps (one a line) in DOSBox with folder as
    drive C: and returns the path of the recording of its sound."""
    config = (MACHINE.format(cycles=cycles, irq=irq) +
              f'@echo off\nmount c "{folder}"\nc:\n{steps}exit\n')
    raw = os.path.join(folder, "out.raw")
    if dosbox_runner.run_dosbox(dosbox, folder, config, timeout,
                                SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=raw,
                                SDL_DISKAUDIODELAY="46"):
        raise AssertionError(f"DOSBox did not end within {timeout} s")
    return raw


def dos_envelope(options, text, speak_options, cycles, folder, irq=7,
                 blaster="A220 I7 D1 H5 T6", expect_failure=False,
                 mask_irq_9=False):
    shutil.copy(options.speak_com, os.path.join(folder, "SPEAK.COM"))
    with open(os.path.join(folder, "MASK9.COM"), "wb") as f:
        f.write(MASK_IRQ_9)
    shutil.copy(options.state_com, os.path.join(folder, "STATE.COM"))
    with open(os.path.join(folder, "TEXT.TXT"), "wb") as f:
        f.write(text.encode("cp437") + b"\r\n")
    with open(os.path.join(folder, "EMPTY.TXT"), "wb") as f:
        f.write(b"\r\n")
    steps = SPEAK_CASE.format(options=speak_options, blaster=blaster,
                              prepare="MASK9" if mask_irq_9 else "")
    raw = run_dosbox(options.dosbox, folder, steps, cycles=cycles, irq=irq)
    # DOSBox opens a redirection even when the IF is false: the file is
    # always there, the word only on failure.
    status_path = os.path.join(folder, "STATUS.TXT")
    status = open(status_path, "rb").read() if os.path.exists(status_path) else b""
    if expect_failure:
        if b"no interrupt" not in status:
            raise AssertionError(f"SPEAK.COM did not end with code 3: {status!r}")
    elif b"failed" in status:
        raise AssertionError("SPEAK.COM ended with an error")
    with open(os.path.join(folder, "BEFORE.BIN"), "rb") as f:
        before = f.read()
    with open(os.path.join(folder, "AFTER.BIN"), "rb") as f:
        after = f.read()
    if len(before) != 32 or before != after:
        raise AssertionError(f"machine state changed: {before.hex()} -> {after.hex()}")
    return capture_envelope(raw)


def capture_envelope(raw):
    """The envelope of the left channel of a DOSBox recording."""
    with open(raw, "rb") as f:
        data = f.read()
    count = len(data) // 4
    left = struct.unpack(f"<{count * 2}h", data[:count * 4])[0::2]
    return envelope(left, 22050)


# BLASTER names what the card does not use: SPEAK gives up after a second
# without the card's interrupt, ends with code 3 and leaves the machine as
# it found it. Name: BLASTER's value (the card: A220 I7 D1).
WRONG_SETTINGS = {
    "wrong_irq": "A220 I5 D1",
    # The card waits for data that never comes on its own DMA channel.
    "wrong_dma": "A220 I7 D3",
}


# At DOSBox's default speed (3000 cycles, a slow 386) SPEAK plays while it
# synthesises. Name: text, SPEAK's options. Each must sound within 0.3 s of
# SPEAK's start, end within 1.15 times the speech's length plus 0.3 s, and
# match the host engine (sound's length within 2 %, envelope correlation at
# least 0.95). On the PC speaker, from the end of the speech to 0.3 s after
# SPEAK has ended, nothing may be louder than half the speech's peak: the
# output comes down to the speaker's rest level without a click.
SHORT_TEXT = "PLEASE OPEN THE DOOR"
LONG_TEXT = ("THE MORNING TRAIN LEAVES THE OLD STATION AT SEVEN, RUNS ALONG THE "
             "RIVER PAST THE MILLS AND THE GREEN FIELDS, AND REACHES THE CITY "
             "BY NOON, WHERE MOST OF THE PEOPLE GO TO WORK IN THE SHOPS AND "
             "OFFICES.")
REAL_TIME = {
    "real_time_short": (SHORT_TEXT, ""),
    "real_time_long": (LONG_TEXT, ""),
    "real_time_pc_speaker": (LONG_TEXT, "/P"),
}


def aligned(host, env, start, stretch, chunk=100, reach=3):
    """env from start, resampled by stretch to the length of host, each
    chunk of windows moved by up to reach windows to match host best."""
    def at(k, lag):
        return env[max(0, min(len(env) - 1, round(start + lag + k * stretch)))]

    out = []
    for c0 in range(0, len(host), chunk):
        c1 = min(len(host), c0 + chunk)
        best = max(range(-reach, reach + 1),
                   key=lambda lag: correlation(
                       host[c0:c1], [at(k, lag) for k in range(c0, c1)]))
        out += [at(k, best) for k in range(c0, c1)]
    return out


def check_timing(name, timing, host_seconds, host, expect_click_check):
    """Prints the figures of a timed run and returns the faults found."""
    faults = []
    limit = 1.15 * host_seconds + 0.3
    print(f"{name}: speech {host_seconds:.2f} s, first sound after "
          f"{timing.wait:.2f} s, SPEAK ended after {timing.run_time:.2f} s "
          f"(limit {limit:.2f} s)")
    if timing.code != 0:
        faults.append(f"exit code {timing.code}")
    if timing.wait is None or timing.wait > 0.3:
        faults.append("no sound within 0.3 s")
    if timing.run_time > limit:
        faults.append("too slow")
    h0, h1 = sounding(host)
    env = timing.envelope
    # The output's rate is not quite the engine's (the Sound Blaster's time
    # constant gives 10989 Hz, the timer 11048 Hz, and DOSBox's PC speaker
    # drifts a little against both), so the recording's envelope is
    # stretched to the host's length and each second of it aligned on its
    # own, within 30 ms, before the two are correlated as a whole.
    d0, d1 = sounding(env)
    ratio = (d1 - d0) / (h1 - h0)
    best = correlation(host[h0:h1], aligned(host[h0:h1], env, d0, ratio))
    print(f"{name}: length ratio {ratio:.3f}, envelope correlation {best:.3f}")
    if abs(ratio - 1) > 0.02 or best < 0.95:
        faults.append("does not match the host engine")
    if expect_click_check:
        print(f"{name}: after the speech, {timing.click:.2f} of its peak")
        if timing.click > 0.5:
            faults.append("a click after the speech")
    return faults


def run_checked(options, name, check):
    """Runs check(folder) in a scratch folder; it returns the faults found.
    The folder is kept when there are any."""
    folder = tempfile.mkdtemp(prefix=f"speak-{name}-")
    try:
        faults = check(folder)
        if faults:
            print(f"{name}: FAILED: {'; '.join(faults)} (folder {folder})")
            options.keep = True
        return not faults
    finally:
        if not options.keep:
            shutil.rmtree(folder, ignore_errors=True)


def run_real_time(options, name):
    text, speak_options = REAL_TIME[name]

    def check(folder):
        host = host_envelope(options.morvelin_speak, text, folder)
        timing = speak_timing.timed_run(
            options.dosbox, options.speak_com, options.clock_com, folder,
            text, speak_options, cycles="3000", state_com=options.state_com)
        return (check_timing(name, timing, len(host) * WINDOW, host,
                             speak_options == "/P") + state_faults(folder))

    return run_checked(options, name, check)


def state_faults(folder):
    with open(os.path.join(folder, "BEFORE.BIN"), "rb") as f:
        before = f.read()
    with open(os.path.join(folder, "AFTER.BIN"), "rb") as f:
        after = f.read()
    if len(before) != 32 or before != after:
        return [f"machine state changed: {before.hex()} -> {after.hex()}"]
    return []


def run_wrong_irq_at_once(options):
    """At 3000 cycles with BLASTER naming IRQ 5 for a card on IRQ 7, SPEAK
    gives up within 1.3 s of its start, with code 3, the state as found."""
    name = "wrong_irq_at_once"

    def check(folder):
        timing = speak_timing.timed_run(
            options.dosbox, options.speak_com, options.clock_com, folder,
            SHORT_TEXT, cycles="3000", blaster="A220 I5 D1 T6",
            state_com=options.state_com)
        print(f"{name}: SPEAK ended with code {timing.code} after "
              f"{timing.run_time:.2f} s")
        faults = state_faults(folder)
        if timing.code != 3:
            faults.append("not exit code 3")
        if timing.run_time > 1.3:
            faults.append("gave up later than 1.3 s")
        return faults

    return run_checked(options, name, check)


# The engine built for 16-bit real mode gives the host engine's samples,
# byte for byte: SAMPLES.COM writes them to a file in DOSBox.
SAME_SAMPLES_TEXTS = ["EREHT OLLEH", "Hello there, how are you? 42.",
                      "SHE SELLS SIX THICK FISH; A CHURCH'S JUDGE.",
                      SHORT_TEXT]


def run_same_samples(options):
    name = "same_samples"

    def check(folder):
        shutil.copy(options.samples_com, os.path.join(folder, "SAMPLES.COM"))
        steps = ""
        for i, text in enumerate(SAME_SAMPLES_TEXTS):
            with open(os.path.join(folder, f"T{i}.TXT"), "wb") as f:
                f.write(text.encode("cp437") + b"\r\n")
            steps += f"SAMPLES T{i}.TXT S{i}.RAW\n"
        run_dosbox(options.dosbox, folder, steps)
        faults = []
        for i, text in enumerate(SAME_SAMPLES_TEXTS):
            host, _ = host_samples(options.morvelin_speak, text, folder)
            path = os.path.join(folder, f"S{i}.RAW")
            dos = open(path, "rb").read() if os.path.exists(path) else b""
            if dos != host:
                faults.append(f"{text!r}: {len(dos)} samples in DOS, "
                              f"{len(host)} on the host, not the same")
        print(f"{name}: {len(SAME_SAMPLES_TEXTS) - len(faults)} of "
              f"{len(SAME_SAMPLES_TEXTS)} texts give the same samples")
        return faults

    return run_checked(options, name, check)


def run_wrong_settings(options, name):
    folder = tempfile.mkdtemp(prefix=f"speak-{name}-")
    try:
        dos_envelope(options, "EREHT OLLEH", "", "max", folder,
                     blaster=WRONG_SETTINGS[name], expect_failure=True)
        print(f"{name}: SPEAK gave up with code 3, state as found")
        return True
    except AssertionError as e:
        print(f"{name}: FAILED: {e} (folder {folder})")
        options.keep = True
        return False
    finally:
        if not options.keep:
            shutil.rmtree(folder, ignore_errors=True)


def run_case(options, name):
    if name in REAL_TIME:
        return run_real_time(options, name)
    if name == "wrong_irq_at_once":
        return run_wrong_irq_at_once(options)
    if name == "same_samples":
        return run_same_samples(options)
    if name in WRONG_SETTINGS:
        return run_wrong_settings(options, name)
    text, speak_options, cycles, least, irq, named_irq, mask_irq_9 = CASES[name]
    folder = tempfile.mkdtemp(prefix=f"speak-{name}-")
    try:
        host = host_envelope(options.morvelin_speak, text, folder)
        try:
            dos = dos_envelope(options, text, speak_options, cycles, folder,
                               irq=irq, blaster=f"A220 I{named_irq} D1 H5 T6",
                               mask_irq_9=mask_irq_9)
        except AssertionError as e:
            print(f"{name}: FAILED: {e} (folder {folder})")
            options.keep = True
            return False
        h0, h1 = sounding(host)
        d0, d1 = sounding(dos)
        host_seconds = (h1 - h0) * WINDOW
        dos_seconds = (d1 - d0) * WINDOW
        # The best alignment within a few frames of the onsets.
        best = max(correlation(host[h0:h1], dos[d0 + lag:d1 + lag])
                   for lag in range(-3, 4) if d0 + lag >= 0)
        ratio = dos_seconds / host_seconds if host_seconds else 0
        print(f"{name}: host {host_seconds:.2f} s, DOS {dos_seconds:.2f} s "
              f"(ratio {ratio:.3f}) from {d0 * WINDOW:.2f} s into the "
              f"recording, envelope correlation {best:.3f}")
        ok = abs(ratio - 1) <= 0.05 and best >= least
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
    parser.add_argument("--state-com", required=True)
    parser.add_argument("--clock-com", required=True)
    parser.add_argument("--samples-com", required=True)
    parser.add_argument("--case", action="append")
    parser.add_argument("--real-time", action="store_true",
                        help="the cases timed at 3000 cycles")
    options = dosbox_runner.dosbox_options(parser)
    if options is None:
        return 77
    ok = True
    if options.real_time:
        chosen = list(REAL_TIME) + ["wrong_irq_at_once"]
    else:
        chosen = list(CASES) + list(WRONG_SETTINGS) + ["same_samples"]
    for name in options.case or chosen:
        ok = run_case(options, name) and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
