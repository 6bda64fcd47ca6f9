#!/usr/bin/env python3
"""How long SPEAK.COM makes the user wait in DOSBox, and what it sounds like
as it ends.

CLOCK.COM sounds a short tone and takes the emulated machine's time as the
tone stops; SPEAK runs at once after it, and CLOCK takes the time again as
SPEAK has ended. The end of the tone in the recording is SPEAK's start; the
first sound after it is the wait; the two times give SPEAK's run time in
the machine's own time, to a microsecond.

  speak_timing.py --speak-com SPEAK.COM --clock-com CLOCK.COM
                  --morvelin-speak PATH [--dosbox PATH] [--cycles 3000]
                  [--options /P] [--blaster "A220 I7 D1 H5 T6"] TEXT
"""

import argparse
import os
import shutil
import struct
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dos_speak_test as speak_test  # noqa: E402

RATE = 22050
WINDOW = 0.010  # seconds per envelope value, as in dos_speak_test
TICK = 65536 / 1193182  # seconds of a BIOS clock tick
CARD = "A220 I7 D1 H5 T6"

STEPS = """\
SET BLASTER={blaster}
{state} BEFORE.BIN
CLOCK /T TIMES.BIN
SPEAK {options} TEXT.TXT
IF ERRORLEVEL 1 ECHO 1 >>CODE.TXT
IF ERRORLEVEL 2 ECHO 2 >>CODE.TXT
IF ERRORLEVEL 3 ECHO 3 >>CODE.TXT
CLOCK TIMES.BIN
{state} AFTER.BIN
CLOCK /W
"""


class Timing:
    """One run: times in seconds from SPEAK's start."""

    def __init__(self, **values):
        self.__dict__.update(values)

    def __repr__(self):
        return ", ".join(f"{k}={v:.3f}" if isinstance(v, float) else f"{k}={v}"
                         for k, v in self.__dict__.items()
                         if k not in ("samples", "envelope"))


def machine_seconds(record):
    ticks, count = struct.unpack("<IH", record)
    return ticks * TICK + (65536 - (count or 65536)) / 1193182


def timed_run(dosbox, speak_com, clock_com, folder, text, options="",
              cycles="3000", irq=7, blaster=CARD, state_com=None):
    """SPEAK's run; with state_com, STATE.COM records the machine's state
    before and after it into BEFORE.BIN and AFTER.BIN."""
    shutil.copy(speak_com, os.path.join(folder, "SPEAK.COM"))
    if state_com:
        shutil.copy(state_com, os.path.join(folder, "STATE.COM"))
    shutil.copy(clock_com, os.path.join(folder, "CLOCK.COM"))
    with open(os.path.join(folder, "TEXT.TXT"), "wb") as f:
        f.write(text.encode("cp437") + b"\r\n")
    for name in ("TIMES.BIN", "CODE.TXT"):
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))
    raw = speak_test.run_dosbox(
        dosbox, folder, STEPS.format(blaster=blaster, options=options,
                                     state="STATE" if state_com else "REM"),
        cycles=cycles, irq=irq, timeout=180)
    with open(os.path.join(folder, "TIMES.BIN"), "rb") as f:
        times = f.read()
    if len(times) != 12:
        raise AssertionError(f"CLOCK.COM did not take both times: {times!r}")
    run_time = machine_seconds(times[6:]) - machine_seconds(times[:6])
    code_path = os.path.join(folder, "CODE.TXT")
    code_text = open(code_path, "rb").read() if os.path.exists(code_path) else b""
    code = len(code_text.split())

    with open(raw, "rb") as f:
        data = f.read()
    count = len(data) // 4
    samples = struct.unpack(f"<{count * 2}h", data[:count * 4])[0::2]
    env = speak_test.envelope(samples, RATE)
    # The tone: the first loud stretch; SPEAK starts where it stops.
    loud = max(env) / 4
    tone = next((i for i, e in enumerate(env) if e > loud), None)
    if tone is None:
        raise AssertionError("no tone in the recording")
    tone_level = max(env[tone:tone + 8])
    tone_end = next(i for i in range(tone + 5, len(env))
                    if env[i] < tone_level / 3)
    start = tone_end + 2  # the tone's last window and its edge
    at = int(tone_end * WINDOW * RATE)
    # Speech is found by its changes from sample to sample, so that a slow
    # ramp of the speaker's level does not count as sound.
    changes = changes_envelope(samples[at + 2 * int(WINDOW * RATE):])
    threshold = max(changes) / 10 if changes and max(changes) > 0 else 1e9
    first = next((i for i, e in enumerate(changes) if e > threshold), None)
    spans = speak_test.sounding(changes)
    sound_to = spans[1] * WINDOW + 2 * WINDOW
    return Timing(run_time=run_time, code=code,
                  wait=(first + 2) * WINDOW if first is not None else None,
                  sound_from=spans[0] * WINDOW + 2 * WINDOW, sound_to=sound_to,
                  click=click_share(samples, at, sound_to, run_time),
                  start_sample=at, samples=samples, envelope=env[start:])


def changes_envelope(samples):
    """RMS of the change from sample to sample in each 10 ms."""
    n = int(RATE * WINDOW)
    values = []
    for i in range(1, len(samples) - n, n):
        window = samples[i:i + n]
        values.append((sum((window[k] - samples[i + k - 1]) ** 2
                           for k in range(n)) / n) ** 0.5)
    return values


def click_share(samples, at, sound_to, run_time):
    """The largest sample after the speech, from its last sound to 0.3 s
    after SPEAK has ended, against the speech's largest: both through a
    high-pass at 18 Hz, as a loudspeaker hears a level that stays."""
    y, last, filtered = 0.0, samples[0], []
    for x in samples:
        y = x - last + 0.995 * y
        last = x
        filtered.append(abs(y))
    speech_end = at + int(sound_to * RATE)
    tail_end = at + int((max(run_time, sound_to) + 0.3) * RATE)
    speech = max(filtered[at + int(0.02 * RATE):speech_end], default=0)
    tail = max(filtered[speech_end + int(WINDOW * RATE):tail_end], default=0)
    return tail / speech if speech else float("inf")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--speak-com", required=True)
    parser.add_argument("--clock-com", required=True)
    parser.add_argument("--morvelin-speak", required=True)
    parser.add_argument("--dosbox", default="dosbox")
    parser.add_argument("--cycles", default="3000")
    parser.add_argument("--options", default="")
    parser.add_argument("--blaster", default=CARD)
    parser.add_argument("text")
    args = parser.parse_args()
    folder = tempfile.mkdtemp(prefix="speak-timing-")
    try:
        host, rate = speak_test.host_samples(args.morvelin_speak, args.text,
                                              folder)
        timing = timed_run(args.dosbox, args.speak_com, args.clock_com, folder,
                           args.text, args.options, args.cycles,
                           blaster=args.blaster)
        print(f"speech {len(host) / rate:.3f} s; {timing}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
