#!/usr/bin/env python3
"""The engine in a real window: qalen runs a small game under Xvfb with SDL's X11 driver.

Case "picture": the X server's screen, grabbed with xwd (not through the engine), shows the game's picture in a
window of the game's size. Case "input": a key and a click sent through the X server (xdotool) reach the script,
which keeps them in variables that the run report lists.

Usage: real_window_test.py QALEN QVASM [picture|input|all]. Exit 77 (skipped) when xvfb-run is missing; without a
display of its own the script re-runs itself under `xvfb-run -a`.
"""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
WIDTH, HEIGHT = 320, 240
TITLE = "qalen-window-test"
# The picture: left half red, right half blue, a green square in the middle.
RED, BLUE, GREEN = (0xE0, 0x20, 0x10), (0x10, 0x30, 0xD0), (0x20, 0xC0, 0x40)

GAME = f"""
config width {WIDTH}
config height {HEIGHT}
config title "{TITLE}"
config sound 0

var int keys = 0
var int clicks = 0
var int mouseX = -1
var int mouseY = -1

script "main.src"
SYSTEM_START:
    layer path="bg", file="pic", order=1
LOOP:
    keys = $346
    clicks = $282
    mouseX = $133
    mouseY = $138
    wait frames=1
    goto LOOP
"""


def colour_at(x, y):
    if WIDTH * 3 // 8 <= x < WIDTH * 5 // 8 and HEIGHT * 3 // 8 <= y < HEIGHT * 5 // 8:
        return GREEN
    return RED if x < WIDTH // 2 else BLUE


def write_bmp(path):
    row_bytes = WIDTH * 3
    pad = (4 - row_bytes % 4) % 4
    pixels = bytearray()
    for y in range(HEIGHT - 1, -1, -1):  # bottom-up
        for x in range(WIDTH):
            r, g, b = colour_at(x, y)
            pixels += bytes((b, g, r))
        pixels += b"\0" * pad
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def build_game(qvasm, folder):
    source = os.path.join(folder, "game.qvs")
    with open(source, "w", encoding="utf-8") as f:
        f.write(GAME)
    subprocess.run([qvasm, "build", source, "-o", folder], check=True)
    write_bmp(os.path.join(folder, "pic.bmp"))


def grab_screen():
    """The whole X screen as (width, height, rows of (r, g, b) getters), read from xwd's dump."""
    data = subprocess.run(["xwd", "-root", "-silent"], check=True, stdout=subprocess.PIPE).stdout
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks = fields[14:17]
    ncolors = fields[19]
    start = header_size + ncolors * 12
    if bits_per_pixel not in (24, 32):
        raise SystemExit(f"xwd gave {bits_per_pixel} bits per pixel; expected 24 or 32")
    size = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"

    def pixel(x, y):
        at = start + y * bytes_per_line + x * size
        value = int.from_bytes(data[at:at + size], order)
        out = []
        for mask in masks:
            shift = (mask & -mask).bit_length() - 1
            out.append((value & mask) >> shift)
        return tuple(out)

    return width, height, pixel


def window_geometry(window_id):
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window_id], check=True,
                         stdout=subprocess.PIPE, text=True).stdout
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def find_window(process, timeout=20.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if process.poll() is not None:
            raise SystemExit(f"qalen ended before its window appeared (exit {process.returncode})")
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", TITLE], stdout=subprocess.PIPE,
                               text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.2)
    raise SystemExit("the window did not appear")


def run_case(qalen, folder, case):
    report = os.path.join(folder, f"report-{case}.json")
    env = dict(os.environ, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
    process = subprocess.Popen([qalen, "--frames", "240", "--report", report, folder], env=env)
    failures = []
    try:
        window = find_window(process)
        time.sleep(1.0)  # a few frames presented
        x, y, width, height = window_geometry(window)
        if (width, height) != (WIDTH, HEIGHT):
            failures.append(f"window size {width}x{height}, expected {WIDTH}x{HEIGHT}")
        if case == "picture":
            screen_width, screen_height, pixel = grab_screen()
            for px, py in [(10, 10), (WIDTH - 10, 10), (WIDTH // 2, HEIGHT // 2), (10, HEIGHT - 10),
                           (WIDTH - 1, HEIGHT - 1), (0, 0)]:
                sx, sy = x + px, y + py
                if not (0 <= sx < screen_width and 0 <= sy < screen_height):
                    failures.append(f"point {px},{py} is off the screen")
                    continue
                got, want = pixel(sx, sy), colour_at(px, py)
                if got != want:
                    failures.append(f"at {px},{py} the screen shows {got}, the picture {want}")
        else:
            # Xvfb runs no window manager: the focus is given directly, and the key and the click go through
            # the X server's test extension like a real keyboard and mouse.
            subprocess.run(["xdotool", "windowfocus", "--sync", window], check=False)
            subprocess.run(["xdotool", "mousemove", "--sync", str(x + 50), str(y + 60)], check=True)
            time.sleep(0.3)
            # Held for a few frames: the keyboard is sampled once a frame, as the original sampled it.
            subprocess.run(["xdotool", "keydown", "a"], check=True)
            time.sleep(0.2)
            subprocess.run(["xdotool", "keyup", "a"], check=True)
            time.sleep(0.2)
            subprocess.run(["xdotool", "click", "1"], check=True)
    finally:
        try:
            process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            process.kill()
            failures.append("qalen did not end after its frames")
    if case == "input":
        with open(report, encoding="utf-8") as f:
            variables = {v["number"]: v["values"][0] for v in json.load(f)["variables"]}
        keys, clicks, mouse_x, mouse_y = (variables.get(n) for n in (1000, 1001, 1002, 1003))
        if keys != 1:
            failures.append(f"the script saw {keys} presses of A, expected 1")
        if clicks != 1:
            failures.append(f"the script saw {clicks} left clicks, expected 1")
        if (mouse_x, mouse_y) != (50, 60):
            failures.append(f"the script saw the mouse at {mouse_x},{mouse_y}, expected 50,60")
    return failures


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    qalen, qvasm = sys.argv[1], sys.argv[2]
    cases = ["picture", "input"] if len(sys.argv) < 4 or sys.argv[3] == "all" else [sys.argv[3]]
    if not os.environ.get("DISPLAY") or os.environ.get("QALEN_WINDOW_TEST_INNER") != "1":
        if shutil.which("xvfb-run") is None or shutil.which("xdotool") is None or shutil.which("xwd") is None:
            print("real window test skipped: xvfb-run, xdotool or xwd is missing")
            return SKIPPED
        env = dict(os.environ, QALEN_WINDOW_TEST_INNER="1")
        command = ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24", sys.executable] + sys.argv
        return subprocess.run(command, env=env).returncode
    failures = []
    with tempfile.TemporaryDirectory(prefix="qalen-window-") as folder:
        build_game(qvasm, folder)
        for case in cases:
            failures += [f"{case}: {f}" for f in run_case(qalen, folder, case)]
    for f in failures:
        print("FAIL", f)
    print("real window test:", "failed" if failures else "passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
