#!/usr/bin/env python3
"""The whole dialogue in DOSBox with SPEAK.COM as the reader.

MORVELIN.COM reads its phrases from a file, the shipped READTEMP.BAT runs
SPEAK.COM for each text, and DOSBox's sound is recorded as in
dos_speak_test.py. The recording must hold, in order, the banner, each
reversed phrase and the farewell: each found where the one before it ended,
its envelope correlating at least 0.9 with the host engine's speech of the
same text.

  dos_dialogue_test.py --morvelin-com MORVELIN.COM --speak-com SPEAK.COM
                       --morvelin-speak PATH --dosbox PATH [--keep]
  dos_dialogue_test.py --image FLOPPY.IMG --morvelin-speak PATH ...

With --image the program, SPEAK.COM and READTEMP.BAT are those of a floppy
image (a copy of it), mounted as A: and run from there as a user would:
`imgmount a FLOPPY.IMG -t floppy`, `A:`, `MORVELIN`.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "tests", "lib"))
from dosbox_runner import dosbox_options  # noqa: E402
import dos_speak_test as speak_test  # noqa: E402
import morvelin_e2e  # noqa: E402

PHRASES = [b"Hello there", b"second"]
INPUT = b"".join(p + b"\r\n" for p in PHRASES) + b"I QUIT\r\n"


def spoken_texts():
    texts = [morvelin_e2e.BANNER]
    texts += [p.upper()[::-1] for p in PHRASES]
    texts.append(morvelin_e2e.FAREWELL)
    return [t.decode("cp437") for t in texts]


def left_on_image(folder, name):
    """Whether the copy of the floppy image holds `name` (False where
    mtools, which can tell, is missing)."""
    if shutil.which("mdir") is None:
        return False
    found = subprocess.run(["mdir", "-b", "-i",
                            os.path.join(folder, "FLOPPY.IMG"), "::" + name],
                           capture_output=True, check=False)
    return found.returncode == 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--morvelin-com")
    parser.add_argument("--speak-com")
    parser.add_argument("--image")
    parser.add_argument("--morvelin-speak", required=True)
    options = dosbox_options(parser)
    if options is None:
        return 77
    if not options.image and not (options.morvelin_com and options.speak_com):
        parser.error("give --morvelin-com and --speak-com, or --image")

    folder = tempfile.mkdtemp(prefix="speak-dialogue-")
    try:
        if options.image:
            shutil.copy(options.image, os.path.join(folder, "FLOPPY.IMG"))
            steps = ("imgmount a FLOPPY.IMG -t floppy\nA:\n"
                     "MORVELIN < C:\\IN.TXT\nSPEAK C:\\EMPTY.TXT\n")
        else:
            shutil.copy(options.morvelin_com,
                        os.path.join(folder, "MORVELIN.COM"))
            shutil.copy(options.speak_com, os.path.join(folder, "SPEAK.COM"))
            shutil.copy(os.path.join(ROOT, "reader", "dos", "READTEMP.BAT"),
                        os.path.join(folder, "READTEMP.BAT"))
            steps = "MORVELIN < IN.TXT\nSPEAK EMPTY.TXT\n"
        with open(os.path.join(folder, "IN.TXT"), "wb") as f:
            f.write(INPUT)
        with open(os.path.join(folder, "EMPTY.TXT"), "wb") as f:
            f.write(b"\r\n")
        raw = speak_test.run_dosbox(options.dosbox, folder, steps, timeout=180)
        if os.path.exists(os.path.join(folder, "MORVELIN.TMP")) or (
                options.image and left_on_image(folder, "MORVELIN.TMP")):
            print("MORVELIN.TMP was left behind")
            return 1
        dos = speak_test.capture_envelope(raw)

        ok = True
        at = 0
        for text in spoken_texts():
            host = speak_test.host_envelope(options.morvelin_speak, text,
                                            folder)
            h0, h1 = speak_test.sounding(host)
            segment = host[h0:h1]
            # The best match from where the last text ended; it must start
            # within a few seconds (the time of one hand-off).
            best, where = -1.0, None
            for start in range(at, min(at + 500, len(dos) - len(segment)) + 1):
                c = speak_test.correlation(segment, dos[start:start + len(segment)])
                if c > best:
                    best, where = c, start
            good = where is not None and best >= 0.9
            print(f"{text!r}: correlation {best:.3f} at "
                  f"{(where or 0) * speak_test.WINDOW:.2f} s"
                  + ("" if good else "  FAILED"))
            ok = ok and good
            if where is not None:
                at = where + len(segment)
        # Nothing is spoken after the farewell.
        tail = dos[at + 20:]
        loudest = max(dos) if dos else 0
        if tail and max(tail) > loudest / 10:
            print("sound after the farewell  FAILED")
            ok = False
        if not ok:
            print(f"recording kept in {folder}")
            options.keep = True
        return 0 if ok else 1
    finally:
        if not options.keep:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
