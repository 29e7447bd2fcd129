#!/bin/bash
# The window benchmark: the real kestra binary in a real window under Xvfb, on the bundled
# benchmark game (games/bench), straight into its story with --warp. Prints, as medians of the
# runs: start to first frame (from the engine's trace of its first window update), idle CPU at
# a message (from /proc, over 10 s), peak RSS and threads there, and CPU per cross-fade frame.
#
#   bench/window.sh [--build DIR] [--runs N] [--sound|--silent] [-- KESTRA_OPTIONS...]
#
# CPU figures are CPU time (every thread of the process, from /proc/PID/task/*/schedstat), not
# wall time, so other work on the machine does not count against the engine; Xvfb's own CPU is
# shown beside them. With --sound (the default) SDL's dummy audio driver stands in for a sound
# card, so the mixer thread runs and is counted as it would be on a desktop.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
runs=5
audio=dummy
extra=()
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --sound) audio=dummy; shift ;;
    --silent) audio=none; shift ;;
    --) shift; extra=("$@"); break ;;
    -h|--help) sed -n '2,12p' "$0"; exit 0 ;;
    *) echo "window.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
for tool in Xvfb; do
  command -v $tool >/dev/null || { echo "window.sh: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
[ -x "$build/kestra" ] || { echo "window.sh: no $build/kestra (build first)" >&2; exit 1; }
[ -f "$build/games/bench/game/v2_sce.dat" ] || { echo "window.sh: no benchmark game in $build/games/bench/game" >&2; exit 1; }
# Debian's interpreter, so no other python on PATH is picked up.
python=/usr/bin/python3
[ -x $python ] || python=python3
exec $python - "$build" "$runs" "$audio" "${extra[@]}" <<'PYTHON'
import os, signal, statistics, subprocess, sys, tempfile, time

build, runs, audio = sys.argv[1], int(sys.argv[2]), sys.argv[3]
extra = sys.argv[4:]
kestra = os.path.join(build, "kestra")
game = os.path.join(build, "games", "bench", "game")

# Engine-clock times of the scripted input (the engine clock starts with the window backend).
IDLE_FROM_MS = 4000      # the first message has long been typed by then
IDLE_SECONDS = 10.0
CLICK_MS = 15000         # leaves the message: a new stage comes in with a 32-step cross-fade
QUIT_MS = 21000


def cpu_ns(pid):
    """CPU time of every thread of pid, in ns."""
    total = 0
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                    total += int(f.read().split()[0])
            except (FileNotFoundError, ProcessLookupError):
                pass  # a thread that ended meanwhile
    except FileNotFoundError:
        return None
    return total


def status(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return None


def start_xvfb(work):
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-br",
                             "-nolisten", "tcp"], pass_fds=(w,), stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            raise SystemExit("window.sh: Xvfb did not start")
        number += chunk
    os.close(r)
    return xvfb, ":" + number.decode().strip()


class Trace:
    """Follows the engine's trace file: lines of monotonic ns, process CPU ns, event."""

    def __init__(self, path):
        self.path, self.offset, self.events = path, 0, []

    def poll(self):
        try:
            with open(self.path) as f:
                f.seek(self.offset)
                data = f.read()
        except FileNotFoundError:
            return
        cut = data.rfind("\n") + 1
        self.offset += len(data[:cut].encode())
        for line in data[:cut].splitlines():
            wall, cpu, event = line.split(" ", 2)
            self.events.append((int(wall), int(cpu), event))

    def first(self, prefix, after=0):
        for e in self.events:
            if e[2].startswith(prefix) and e[0] >= after:
                return e
        return None


def launch(work, display, args, script):
    with open(os.path.join(work, "input.txt"), "w") as f:
        f.write(script)
    env = dict(os.environ, DISPLAY=display, XDG_RUNTIME_DIR=work,
               KESTRA_TRACE=os.path.join(work, "trace"))
    env.pop("WAYLAND_DISPLAY", None)
    if audio == "dummy":
        env["SDL_AUDIODRIVER"] = "dummy"
    log = open(os.path.join(work, "kestra.log"), "w")
    started = time.monotonic_ns()
    proc = subprocess.Popen([kestra, "--game", game, "--save-dir", work, "--input",
                             os.path.join(work, "input.txt")] + args + extra,
                            env=env, stdout=log, stderr=subprocess.STDOUT)
    return proc, started


def wait_for(trace, proc, test, limit):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        trace.poll()
        found = test()
        if found:
            return found
        if proc.poll() is not None:
            return None
        time.sleep(0.002)
    return None


def first_frame(args):
    """Seconds from the launch to the first window update."""
    with tempfile.TemporaryDirectory() as work:
        xvfb, display = start_xvfb(work)
        try:
            proc, started = launch(work, display, args, "at 10000 quit\n")
            trace = Trace(os.path.join(work, "trace"))
            present = wait_for(trace, proc, lambda: trace.first("present"), 30)
            proc.send_signal(signal.SIGTERM)
            proc.wait(timeout=20)
            if not present:
                raise SystemExit("window.sh: no frame was presented; see the log:\n" +
                                 open(os.path.join(work, "kestra.log")).read())
            return (present[0] - started) / 1e9
        finally:
            xvfb.terminate()
            xvfb.wait()


def story_run():
    script = f"at {CLICK_MS} click 400 300\nat {QUIT_MS} quit\n"
    with tempfile.TemporaryDirectory() as work:
        xvfb, display = start_xvfb(work)
        try:
            proc, started = launch(work, display, ["--warp", "bench"], script)
            trace = Trace(os.path.join(work, "trace"))
            pid = proc.pid
            # Idle at the first message, from IDLE_FROM_MS for IDLE_SECONDS.
            time.sleep(max(0.0, started / 1e9 + IDLE_FROM_MS / 1000 - time.monotonic()))
            trace.poll()
            if not trace.first("transition-end 20"):
                raise SystemExit("window.sh: the first message was not reached in time")
            c0, x0, t0 = cpu_ns(pid), cpu_ns(xvfb.pid), time.monotonic_ns()
            time.sleep(IDLE_SECONDS)
            c1, x1, t1 = cpu_ns(pid), cpu_ns(xvfb.pid), time.monotonic_ns()
            rss = status(pid, "VmHWM") / 1024
            threads = status(pid, "Threads")
            trace.poll()
            presents = [e for e in trace.events if e[2].startswith("present") and t0 <= e[0] < t1]
            if t1 > started + CLICK_MS * 1e6:
                raise SystemExit("window.sh: the idle window overran the scripted click")
            # The cross-fade: the engine's own CPU from the trace; Xvfb's sampled around it.
            begin = wait_for(trace, proc, lambda: trace.first("transition-begin 23", t1), 30)
            xb = cpu_ns(xvfb.pid)
            end = wait_for(trace, proc, lambda: trace.first("transition-end 23", t1), 30)
            xe = cpu_ns(xvfb.pid)
            proc.wait(timeout=30)
            if not begin or not end:
                raise SystemExit("window.sh: the cross-fade was not seen in the trace")
            frames = int(end[2].split()[2])
            return {
                "idle": (c1 - c0) / (t1 - t0) * 100,
                "idle_x": (x1 - x0) / (t1 - t0) * 100,
                "presents": len(presents) / ((t1 - t0) / 1e9),
                "pixels": sum(int(e[2].split()[4]) * int(e[2].split()[5]) for e in presents)
                          / ((t1 - t0) / 1e9),
                "rss": rss,
                "threads": threads,
                "fade": (end[1] - begin[1]) / max(frames, 1) / 1e6,
                "fade_x": (xe - xb) / max(frames + 1, 1) / 1e6,
                "frames": frames,
            }
        finally:
            if proc.poll() is None:
                proc.kill()
            xvfb.terminate()
            xvfb.wait()


results = {"first_logo": [], "first_warp": []}
story = []
for i in range(runs):
    results["first_logo"].append(first_frame([]))
    results["first_warp"].append(first_frame(["--warp", "bench"]))
    story.append(story_run())
    print(f"run {i + 1}/{runs} done", file=sys.stderr)

rows = [
    ("start to first frame, normal start (logo), s", results["first_logo"], "{:.3f}"),
    ("start to first frame, --warp bench, s", results["first_warp"], "{:.3f}"),
    ("idle CPU at a message, % of a core", [r["idle"] for r in story], "{:.2f}"),
    ("  Xvfb meanwhile, % of a core", [r["idle_x"] for r in story], "{:.2f}"),
    ("  window updates per second at idle", [r["presents"] for r in story], "{:.1f}"),
    ("  pixels updated per second at idle", [r["pixels"] for r in story], "{:.0f}"),
    ("peak RSS at the first message, MiB", [r["rss"] for r in story], "{:.1f}"),
    ("threads at the first message", [r["threads"] for r in story], "{:.0f}"),
    ("CPU per cross-fade frame, ms", [r["fade"] for r in story], "{:.2f}"),
    ("  Xvfb per cross-fade frame, ms", [r["fade_x"] for r in story], "{:.2f}"),
]
print(f"kestra window benchmark: {kestra}, {runs} runs, sound: {audio}"
      + (f", options: {' '.join(extra)}" if extra else ""))
print(f"{'figure':48} {'median':>9}   runs")
for name, values, fmt in rows:
    print(f"{name:48} {fmt.format(statistics.median(values)):>9}   "
          + " ".join(fmt.format(v) for v in values))
PYTHON
