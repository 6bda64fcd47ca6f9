"""DOSBox run headless for the tests: a configuration written into the
folder DOSBox runs in, its output in dosbox.log there, no window, and the
run ended with the test (owned_processes.die_with_parent)."""

import os
import shutil
import subprocess

from owned_processes import die_with_parent


def run_dosbox(dosbox, folder, config, timeout, **environment):
    """Runs DOSBox in folder with config (the text of dosbox.conf) and the
    environment entries given (SDL_AUDIODRIVER, say) on top of ours.
    Returns whether it had to be killed after timeout seconds."""
    config_path = os.path.join(folder, "dosbox.conf")
    with open(config_path, "w") as f:
        f.write(config)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", HOME=folder)
    env.update(environment)
    with open(os.path.join(folder, "dosbox.log"), "wb") as log:
        process = subprocess.Popen(
            die_with_parent([dosbox, "-noconsole", "-conf", config_path]),
            cwd=folder, env=env, stdin=subprocess.DEVNULL, stdout=log,
            stderr=subprocess.STDOUT)
        try:
            process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            return True
        except BaseException:
            process.kill()
            process.wait()
            raise
    return False


def dosbox_options(parser):
    """Adds --dosbox PATH and --keep (keep the scratch folder) to a test's
    options and parses them; None, having said why, where DOSBox is not
    installed (the test is then skipped: exit status 77)."""
    parser.add_argument("--dosbox", default="dosbox")
    parser.add_argument("--keep", action="store_true")
    options = parser.parse_args()
    if shutil.which(options.dosbox) is None:
        print("SKIPPED: dosbox is not installed")
        return None
    return options
