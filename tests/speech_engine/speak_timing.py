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
import subprocess
import sys
import tempfile
import wave

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dos_speak_test as speak_test  # noqa: E402

RATE = 22050
WINDOW = speak_test.WINDOW
TICK = 65536 / 1193182  # seconds of a BIOS clock tick
CARD = "A220 I7 D1 H5 T6"

STEPS = """\
SET BLASTER={blaster}
CLOCK /T TIMES.BIN
SPEAK {options} TEXT.TXT
IF ERRORLEVEL 1 ECHO 1 >>CODE.TXT
IF ERRORLEVEL 2 ECHO 2 >>CODE.TXT
IF ERRORLEVEL 3 ECHO 3 >>CODE.TXT
CLOCK TIMES.BIN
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


def host_speech(morvelin_speak, text, folder):
    """The host engine's samples (unsigned 8-bit at 11025 Hz) for the text."""
    path = os.path.join(folder, "host.txt")
    with open(path, "wb") as f:
        f.write(text.encode("cp437") + b"\r\n")
    wav = os.path.join(folder, "host.wav")
    subprocess.run([morvelin_speak, path, "--wav", wav], check=True)
    with wave.open(wav) as w:
        return w.readframes(w.getnframes()), w.getframerate()


def machine_seconds(record):
    ticks, count = struct.unpack("<IH", record)
    return ticks * TICK + (65536 - (count or 65536)) / 1193182


def timed_run(dosbox, speak_com, clock_com, folder, text, options="",
              cycles="3000", irq=7, blaster=CARD):
    shutil.copy(speak_com, os.path.join(folder, "SPEAK.COM"))
    shutil.copy(clock_com, os.path.join(folder, "CLOCK.COM"))
    with open(os.path.join(folder, "TEXT.TXT"), "wb") as f:
        f.write(text.encode("cp437") + b"\r\n")
    for name in ("TIMES.BIN", "CODE.TXT"):
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))
    raw = speak_test.run_dosbox(
        dosbox, folder, STEPS.format(blaster=blaster, options=options),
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
    after = env[start:]
    threshold = max(after) / 10 if after and max(after) > 0 else float("inf")
    first = next((i for i, e in enumerate(after) if e > threshold), None)
    spans = speak_test.sounding(after)
    return Timing(run_time=run_time, code=code,
                  wait=(first + 2) * WINDOW if first is not None else None,
                  sound_from=spans[0] * WINDOW + 2 * WINDOW,
                  sound_to=spans[1] * WINDOW + 2 * WINDOW,
                  start_sample=int(tone_end * WINDOW * RATE),
                  samples=samples, envelope=after)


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
        host, rate = host_speech(args.morvelin_speak, args.text, folder)
        timing = timed_run(args.dosbox, args.speak_com, args.clock_com, folder,
                           args.text, args.options, args.cycles,
                           blaster=args.blaster)
        print(f"speech {len(host) / rate:.3f} s; {timing}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
