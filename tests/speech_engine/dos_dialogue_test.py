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
"""

import argparse
import os
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import dos_speak_test as speak_test  # noqa: E402
import morvelin_e2e  # noqa: E402

PHRASES = [b"Hello there", b"second"]
INPUT = b"".join(p + b"\r\n" for p in PHRASES) + b"I QUIT\r\n"


def spoken_texts():
    texts = [morvelin_e2e.BANNER]
    texts += [p.upper()[::-1] for p in PHRASES]
    texts.append(morvelin_e2e.FAREWELL)
    return [t.decode("cp437") for t in texts]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--morvelin-com", required=True)
    parser.add_argument("--speak-com", required=True)
    parser.add_argument("--morvelin-speak", required=True)
    parser.add_argument("--dosbox", default="dosbox")
    parser.add_argument("--keep", action="store_true")
    options = parser.parse_args()
    if shutil.which(options.dosbox) is None:
        print("SKIPPED: dosbox is not installed")
        return 77

    folder = tempfile.mkdtemp(prefix="speak-dialogue-")
    try:
        shutil.copy(options.morvelin_com, os.path.join(folder, "MORVELIN.COM"))
        shutil.copy(options.speak_com, os.path.join(folder, "SPEAK.COM"))
        shutil.copy(os.path.join(ROOT, "reader", "dos", "READTEMP.BAT"),
                    os.path.join(folder, "READTEMP.BAT"))
        with open(os.path.join(folder, "IN.TXT"), "wb") as f:
            f.write(INPUT)
        with open(os.path.join(folder, "EMPTY.TXT"), "wb") as f:
            f.write(b"\r\n")
        raw = speak_test.run_dosbox(
            options.dosbox, folder, "MORVELIN < IN.TXT\nSPEAK EMPTY.TXT\n",
            timeout=180)
        if os.path.exists(os.path.join(folder, "MORVELIN.TMP")):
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
