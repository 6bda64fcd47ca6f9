#!/usr/bin/env python3
"""The packages tools/package makes, each tried as a user would try it.

  test_packages.py CASE --packages DIR --source ROOT --morvelin-speak PATH

CASE is one of the functions marked @case below. A case that needs a tool
the machine lacks prints "SKIP [CASE]: why" and exits with 77. The packages
are those in DIR, made there by tools/package (the CTest fixture
package.make does that before these run).
"""

import argparse
import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.realpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
sys.path.insert(0, os.path.join(ROOT, "tests", "windows"))
from morvelin_e2e import BANNER, FAREWELL, wait_until  # noqa: E402

PHRASES = b"Hello there\nI quit\n"
SPOKEN = [BANNER.decode(), "EREHT OLLEH", FAREWELL.decode()]
VERSION_LINE = re.compile(r"morvelin (\d+(?:\.\d+)+) \(([^)]*)\)\n\Z")


class Skip(Exception):
    pass


class Failed(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failed(message)


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        found = re.search(r"^project\(morvelin VERSION ([0-9.]+)", f.read(),
                          re.M)
    return found.group(1)


VERSION = project_version()


def need(*tools):
    for tool in tools:
        package = tool.split(":")[-1]
        if shutil.which(tool.split(":")[0]) is None:
            raise Skip(f"{tool.split(':')[0]} is not installed "
                       f"(Debian package {package})")


def package_file(options, name):
    path = os.path.join(options.packages, name)
    if not os.path.exists(path):
        raise Skip(f"{name} was not made here (see tools/package's output "
                   "for what to install)")
    return path


def deb_path(options):
    arch = subprocess.run(["dpkg", "--print-architecture"],
                          capture_output=True, text=True).stdout.strip()
    return package_file(options, f"morvelin_{VERSION}-1_{arch}.deb")


def run(command, **kwargs):
    kwargs.setdefault("capture_output", True)
    kwargs.setdefault("timeout", 300)
    return subprocess.run(command, **kwargs)


def check_version_line(text, commit_expected):
    """`morvelin --version`: the project's version, then the build's
    identity, which begins with the commit only where one is expected."""
    found = VERSION_LINE.match(text)
    check(found, f"--version printed {text!r}")
    check(found.group(1) == VERSION,
          f"--version says {found.group(1)}, the project is {VERSION}")
    first = found.group(2).split(", ")[0]
    if commit_expected is False:
        check(not re.fullmatch(r"[0-9a-f]{7,}(-dirty)?", first),
              f"--version names a commit: {text!r}")


def speaks_into_wav_files(program, scratch, path="/usr/bin:/bin"):
    """A piped session with no COMSPEC and no reader on PATH: the reader the
    program finds itself writes one WAV file for each text."""
    wav = os.path.join(scratch, "wav")
    cwd = os.path.join(scratch, "cwd")
    os.makedirs(wav)
    os.makedirs(cwd)
    env = {"PATH": path, "HOME": scratch, "MORVELIN_WAV_DIR": wav,
           "LC_ALL": "C.UTF-8"}
    result = run([program], input=PHRASES, cwd=cwd, env=env, timeout=60)
    check(result.returncode == 0,
          f"the piped session ended with {result.returncode}: "
          f"{result.stderr.decode(errors='replace')}")
    check(result.stderr == b"",
          f"the session said on stderr: {result.stderr!r}")
    names = sorted(os.listdir(wav))
    check(names == ["0001.wav", "0002.wav", "0003.wav"],
          f"WAV files written: {names} (one for each of {SPOKEN})")
    for name in names:
        with open(os.path.join(wav, name), "rb") as f:
            data = f.read()
        check(data[:4] == b"RIFF" and len(data) > 1000,
              f"{name} holds no speech ({len(data)} bytes)")
    check(os.listdir(cwd) == [], f"left in the current directory: "
          f"{os.listdir(cwd)}")


def crlf_text(data, name):
    check(data and b"\n" not in data.replace(b"\r\n", b""),
          f"{name} is not CR LF text throughout")
    return data.decode("ascii").replace("\r\n", "\n")


CASES = {}


def case(function):
    CASES[function.__name__] = function
    return function


@case
def deb_lintian(options):
    need("lintian")
    deb = deb_path(options)
    result = run(["lintian", "--fail-on", "error,warning", deb])
    print(result.stdout.decode(), end="")
    check(result.returncode == 0, "lintian finds errors or warnings:\n"
          + result.stdout.decode() + result.stderr.decode())


@case
def packages_reproducible(options):
    """A second run of tools/package, in another folder, makes the same
    bytes: the .deb as Debian's reproducible builds expect, and the others
    too."""
    made = sorted(os.path.basename(p) for p in
                  glob.glob(os.path.join(options.packages, "morvelin*")))
    check(made, f"no packages in {options.packages}")
    again = tempfile.mkdtemp(prefix="packages-again-")
    try:
        result = run([os.path.join(options.source, "tools", "package"),
                      "--out", again], timeout=900)
        check(result.returncode == 0, "the second run failed:\n"
              + result.stdout.decode()[-3000:] + result.stderr.decode())
        for name in made:
            with open(os.path.join(options.packages, name), "rb") as f:
                first = f.read()
            second_path = os.path.join(again, name)
            check(os.path.exists(second_path), f"{name} was not made again")
            with open(second_path, "rb") as f:
                second = f.read()
            check(first == second, f"{name} differs between two builds")
            print(f"same bytes: {name} ({len(first)} bytes)")
    finally:
        shutil.rmtree(again, ignore_errors=True)


@case
def deb_contents(options):
    """The .deb unpacked (no install needed): its control fields, files and
    documents, and the program in it speaking through the reader it finds
    in ../libexec/morvelin."""
    need("dpkg-deb:dpkg")
    deb = deb_path(options)
    fields = run(["dpkg-deb", "-f", deb], text=True).stdout
    control = dict(re.findall(r"^(\S+): (.*)$", fields, re.M))
    check(control.get("Version") == f"{VERSION}-1", f"control: {fields}")
    check(control.get("Recommends") == "espeak-ng", f"control: {fields}")
    check(control.get("Suggests") == "speech-dispatcher", f"control: {fields}")
    # shlibdeps: the libraries the binary is linked against.
    check("libc6" in control.get("Depends", ""), f"control: {fields}")
    listing = run(["dpkg-deb", "-c", deb], text=True).stdout
    files = sorted(line.split()[-1].lstrip(".") for line in
                   listing.splitlines() if not line.startswith("d"))
    expected = ["/usr/bin/morvelin", "/usr/bin/morvelin-speak",
                "/usr/libexec/morvelin/READTEMP.BAT",
                "/usr/share/doc/morvelin/changelog.Debian.gz",
                "/usr/share/doc/morvelin/changelog.gz",
                "/usr/share/doc/morvelin/copyright",
                "/usr/share/lintian/overrides/morvelin",
                "/usr/share/man/man1/morvelin-speak.1.gz",
                "/usr/share/man/man1/morvelin.1.gz"]
    check(files == expected, f"the package holds {files}")
    scratch = tempfile.mkdtemp(prefix="deb-contents-")
    try:
        tree = os.path.join(scratch, "root")
        check(run(["dpkg-deb", "-x", deb, tree]).returncode == 0,
              "dpkg-deb -x failed")
        with open(os.path.join(tree, "usr/share/doc/morvelin/copyright")) as f:
            copyright_text = f.read()
        check(copyright_text.startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/"
            "copyright-format/1.0/\n"), "copyright is not machine-readable")
        check("License: Expat" in copyright_text, "copyright: no licence")
        with gzip.open(os.path.join(
                tree, "usr/share/doc/morvelin/changelog.Debian.gz")) as f:
            first = f.readline().decode()
        check(first.startswith(f"morvelin ({VERSION}-1) "),
              f"changelog.Debian starts {first!r}")
        for page in ("morvelin", "morvelin-speak"):
            with gzip.open(os.path.join(
                    tree, f"usr/share/man/man1/{page}.1.gz")) as f:
                head = f.readline().decode()
            check(f'"morvelin {VERSION}"' in head, f"{page}.1: {head!r}")
        program = os.path.join(tree, "usr/bin/morvelin")
        check_version_line(run([program, "--version"], text=True).stdout,
                           commit_expected=False)
        # Nothing on PATH or beside the program: only ../libexec/morvelin
        # has a reader.
        check(not os.path.exists(os.path.join(tree, "usr/bin/READTEMP.BAT")),
              "a reader in usr/bin")
        speaks_into_wav_files(program, os.path.join(scratch, "run"))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def installed_files():
    listed = run(["dpkg", "-L", "morvelin"], text=True).stdout.split("\n")
    return [path for path in listed if path.startswith("/") and path != "/."]


@case
def deb_install(options):
    """apt-get install of the .deb, the program used as installed, then
    apt-get purge: nothing the package listed is left."""
    if os.geteuid() != 0 or not (os.environ.get("CI") == "true" or
                                 os.environ.get(
                                     "MORVELIN_TEST_PACKAGE_INSTALL") == "1"):
        raise Skip("installs into this machine: runs only as root with "
                   "CI=true or MORVELIN_TEST_PACKAGE_INSTALL=1")
    need("apt-get:apt", "man:man-db")
    deb = deb_path(options)
    if run(["dpkg-query", "-W", "-f", "${Status}", "morvelin"],
           text=True).stdout.startswith("install"):
        raise Skip("morvelin is installed on this machine already; "
                   "it is left alone")
    scratch = tempfile.mkdtemp(prefix="deb-install-")
    environment = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    listed = []
    try:
        result = run(["apt-get", "install", "-y", "--no-install-recommends",
                      os.path.abspath(deb)], env=environment, timeout=600)
        check(result.returncode == 0, "apt-get install failed:\n"
              + result.stdout.decode()[-2000:] + result.stderr.decode())
        listed = installed_files()
        version = run(["morvelin", "--version"], text=True,
                      env={"PATH": "/usr/bin:/bin"})
        check(version.returncode == 0, "morvelin --version failed")
        check_version_line(version.stdout, commit_expected=False)
        page = run(["man", "-w", "morvelin"], text=True).stdout.strip()
        check(page == "/usr/share/man/man1/morvelin.1.gz",
              f"man -w morvelin: {page!r}")
        check(shutil.which("READTEMP.BAT", path="/usr/bin:/bin") is None,
              "a READTEMP.BAT on PATH")
        speaks_into_wav_files("/usr/bin/morvelin",
                              os.path.join(scratch, "run"))
    finally:
        purged = run(["apt-get", "purge", "-y", "morvelin"], env=environment,
                     timeout=600)
        shutil.rmtree(scratch, ignore_errors=True)
    check(purged.returncode == 0, "apt-get purge failed:\n"
          + purged.stdout.decode()[-2000:] + purged.stderr.decode())
    check(listed, "dpkg -L listed nothing")
    left = []
    for path in listed:
        if not os.path.lexists(path):
            continue
        # A folder other packages share (/usr/bin) stays; the package's own
        # go with it.
        if os.path.isdir(path) and run(["dpkg-query", "-S",
                                        path]).returncode == 0:
            continue
        left.append(path)
    check(not left, f"left after the purge: {left}")
    print(f"installed, used and purged: {len(listed)} paths listed, "
          "none of the package's own left")


@case
def windows_zip(options):
    """The zip unpacked into a fresh folder whose name has a blank, the
    program run from another current folder under wine with its phrases
    piped in: the reader beside it reads every text."""
    need("wine", "wineserver:wine", "unzip")
    import test_windows_e2e as windows  # noqa: E402 (needs wine's helpers)
    zip_path = package_file(options, f"morvelin-{VERSION}-windows.zip")
    scratch = tempfile.mkdtemp(prefix="windows-zip-")
    prefix = os.path.join(scratch, "wine-prefix")
    setup = os.path.join(ROOT, "tests", "windows", "setup-wine")
    try:
        folder = os.path.join(scratch, "My Programs", "MORVELIN")
        os.makedirs(folder)
        check(run(["unzip", "-q", zip_path, "-d", folder]).returncode == 0,
              "unzip failed")
        names = sorted(os.listdir(folder))
        check(names == ["LICENSE.txt", "README.txt", "READTEMP.BAT",
                        "morvelin.exe", "readtemp.ps1", "readtemp.vbs"],
              f"the zip holds {names}")
        with open(os.path.join(folder, "README.txt"), "rb") as f:
            readme = crlf_text(f.read(), "README.txt")
        check(f"MORVELIN {VERSION}" in readme and "speech" in readme,
              "README.txt does not say the version or where speech comes "
              "from")
        with open(os.path.join(folder, "LICENSE.txt"), "rb") as f:
            check("MIT License" in crlf_text(f.read(), "LICENSE.txt"),
                  "LICENSE.txt is no MIT licence")
        # The wine server it leaves running keeps its output open.
        check(run([setup, prefix], timeout=300, capture_output=False,
                  stdout=subprocess.DEVNULL,
                  stderr=subprocess.DEVNULL).returncode == 0,
              "setup-wine failed")
        env = {"PATH": "/usr/bin:/bin", "HOME": scratch,
               "WINEPREFIX": prefix, "WINEDLLOVERRIDES": "mscoree,mshtml=",
               "WINEDEBUG": "-all"}
        # The first program in the prefix starts wine's services, which stay
        # with the server and keep whatever output they inherit open: not
        # the output of a run that is waited on.
        run(["wine", "cmd", "/c", "exit"], env=env, timeout=120,
            capture_output=False, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        trace = os.path.join(scratch, "trace.txt")
        env["MORVELIN_READER_TRACE"] = windows.windows_path(trace)
        cwd = os.path.join(scratch, "elsewhere")
        os.mkdir(cwd)
        program = os.path.join(folder, "morvelin.exe")
        version = run(["wine", program, "--version"], env=env, cwd=cwd,
                      timeout=60)
        check_version_line(version.stdout.decode().replace("\r\n", "\n"),
                           commit_expected=False)
        result = run(["wine", program], input=PHRASES, env=env, cwd=cwd,
                     timeout=120)
        check(result.returncode == 0, f"morvelin.exe ended with "
              f"{result.returncode}: {result.stderr!r}")
        texts = wait_until(
            lambda: (len(windows.trace_texts(trace)) >= len(SPOKEN)
                     and windows.trace_texts(trace)), 30,
            "every text in the reader's trace",
            lambda: repr(windows.trace_texts(trace)))
        check(texts == SPOKEN, f"the reader read {texts}")
        check(not os.path.exists(os.path.join(cwd, "MORVELIN.TMP")),
              "MORVELIN.TMP left behind")
    finally:
        run([setup, "--stop", prefix], timeout=60, capture_output=False,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(scratch, ignore_errors=True)


@case
def dos_image(options):
    """The floppy image and the zip hold the same files; the image mounted
    in DOSBox and MORVELIN run from A: has SPEAK.COM read the banner, a
    phrase and the farewell (the recording is checked as the DOS dialogue
    test checks it)."""
    need("dosbox", "mdir:mtools", "unzip")
    image = package_file(options, f"morvelin-{VERSION}-dos.img")
    zip_path = package_file(options, f"morvelin-{VERSION}-dos.zip")
    check(os.path.getsize(image) == 1474560, "the image is no 1.44 MB floppy")
    listing = run(["mdir", "-b", "-i", image, "::"], text=True).stdout
    on_image = sorted(os.path.basename(p) for p in listing.split())
    expected = ["LICENSE.TXT", "MORVELIN.COM", "README.TXT", "READTEMP.BAT",
                "SPEAK.COM"]
    check(on_image == expected, f"the image holds {on_image}")
    scratch = tempfile.mkdtemp(prefix="dos-packages-")
    try:
        check(run(["unzip", "-q", zip_path, "-d", scratch]).returncode == 0,
              "unzip failed")
        check(sorted(os.listdir(scratch)) == expected,
              f"the zip holds {sorted(os.listdir(scratch))}")
        for name in expected:
            copy = run(["mtype", "-i", image, "::" + name]).stdout
            with open(os.path.join(scratch, name), "rb") as f:
                check(f.read() == copy, f"{name} differs in zip and image")
        with open(os.path.join(scratch, "README.TXT"), "rb") as f:
            readme = crlf_text(f.read(), "README.TXT")
        for needed in (f"MORVELIN {VERSION}", "BLASTER", "PC speaker",
                       "imgmount"):
            check(needed in readme, f"README.TXT does not say {needed}")
        with open(os.path.join(scratch, "READTEMP.BAT"), "rb") as f:
            crlf_text(f.read(), "READTEMP.BAT")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    result = run([sys.executable, os.path.join(
        ROOT, "tests", "speech_engine", "dos_dialogue_test.py"),
        "--image", image, "--morvelin-speak", options.morvelin_speak,
        "--dosbox", shutil.which("dosbox")], text=True, timeout=300)
    print(result.stdout, end="")
    check(result.returncode == 0, "the dialogue from the image was not "
          "heard:\n" + result.stderr)


@case
def tarball(options):
    """The source tarball unpacked into a fresh folder, here one inside a
    git checkout of its own (as a home kept in git would be), and built
    with the README's commands: --version says the version and no commit."""
    need("cmake", "g++", "git")
    path = package_file(options, f"morvelin-{VERSION}.tar.gz")
    scratch = tempfile.mkdtemp(prefix="tarball-")
    try:
        git = ["git", "-C", scratch, "-c", "user.name=test",
               "-c", "user.email=test@localhost"]
        for step in (["init", "-q"], ["commit", "-q", "--allow-empty",
                                      "-m", "home"]):
            check(run(git + step).returncode == 0, f"git {step[0]} failed")
        check(run(["tar", "-xzf", path, "-C", scratch]).returncode == 0,
              "tar failed")
        tree = os.path.join(scratch, f"morvelin-{VERSION}")
        check(sorted(os.listdir(scratch)) == [".git", f"morvelin-{VERSION}"],
              f"the tarball unpacks into {os.listdir(scratch)}")
        for needed in ("LICENSE", "CHANGELOG.md", "README.md",
                       "CMakeLists.txt", "packaging", "tools/package"):
            check(os.path.exists(os.path.join(tree, needed)),
                  f"the tarball has no {needed}")
        check(not os.path.exists(os.path.join(tree, ".git")),
              "the tarball holds .git")
        # The README's commands for a build from the tarball.
        with open(os.path.join(tree, "README.md")) as f:
            readme = f.read()
        commands = "cmake -S . -B build && cmake --build build"
        check(commands in readme, f"the README does not say {commands!r}")
        env = dict(os.environ, CMAKE_BUILD_PARALLEL_LEVEL="4")
        result = run(["sh", "-c", commands], cwd=tree, env=env, timeout=900)
        check(result.returncode == 0, "the build failed:\n"
              + result.stdout.decode()[-3000:] + result.stderr.decode())
        version = run([os.path.join(tree, "build", "morvelin"), "--version"],
                      text=True).stdout
        print(version, end="")
        check_version_line(version, commit_expected=False)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


@case
def missing_tools_are_skipped(options):
    """tools/package on a machine without debhelper, mingw-w64, zip, mtools
    and lintian: each package it cannot make is one line saying what to
    install, and the run still succeeds."""
    scratch = tempfile.mkdtemp(prefix="package-missing-")
    try:
        tools = os.path.join(scratch, "bin")
        os.mkdir(tools)
        missing = re.compile(r"(dh|zip|lintian|mformat|mcopy|"
                             r"x86_64-w64-mingw32-.*)\Z")
        for folder in ("/usr/bin", "/bin"):
            for name in os.listdir(folder):
                link = os.path.join(tools, name)
                if not missing.match(name) and not os.path.lexists(link):
                    os.symlink(os.path.join(folder, name), link)
        result = run([os.path.join(options.source, "tools", "package"),
                      "--out", os.path.join(scratch, "out"),
                      "--only", "deb,windows,dos"],
                     env=dict(os.environ, PATH=tools), text=True, timeout=900)
        check(result.returncode == 0, f"tools/package ended with "
              f"{result.returncode}:\n{result.stdout[-3000:]}{result.stderr}")
        skipped = [line for line in result.stdout.splitlines()
                   if line.startswith("tools/package: SKIPPED ")]
        print("\n".join(skipped))
        expected = [
            "the Debian package: install debhelper",
            f"morvelin-{VERSION}-windows.zip: install "
            "g++-mingw-w64-x86-64-posix zip",
        ]
        no_16_bit = ("the DOS packages: g++ cannot build 16-bit code here "
                     "(install g++-multilib)")
        if f"tools/package: SKIPPED {no_16_bit}" not in skipped:
            expected += [f"morvelin-{VERSION}-dos.zip: install zip",
                         f"morvelin-{VERSION}-dos.img: install mtools"]
        for line in expected:
            check(f"tools/package: SKIPPED {line}" in skipped,
                  f"no line {line!r} among {skipped}")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--packages", required=True)
    parser.add_argument("--source", default=ROOT)
    parser.add_argument("--morvelin-speak")
    options = parser.parse_args()
    try:
        CASES[options.case](options)
    except Skip as reason:
        # The form ./run-tests lists after the run.
        print(f"SKIP [{options.case}]: {reason}")
        return 77
    except Failed as problem:
        print(f"FAILED: {problem}")
        return 1
    print(f"PASS [{options.case}]")
    return 0


if __name__ == "__main__":
    sys.exit(main())
