#!/usr/bin/env python3
"""The Windows build as a user gets it: installed by its installer into a fresh Wine prefix,
started from the installed folder against the Linux reference service, looked at and used through
app_probe.exe (screen, mouse and keyboard), then closed; the journey test (a Qt Test built for
Windows) then runs from the installed folder over every screen, screens rendered by the Windows
build of nestara-snap are compared with the Linux build's, and the program is started again at
150 % scaling. Run under xvfb-run (make test-windows).

Usage: installed_app_test.py INSTALLER APP_PROBE_EXE JOURNEY_EXE MINGW_PREFIX SERVER_BINARY WORK_DIR
                             [SCREENSHOT_DIR]
The two nestara-snap builds are named by NESTARA_SNAP_WINDOWS and NESTARA_SNAP_LINUX.
"""

import contextlib
import importlib.machinery
import importlib.util
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import unicodedata
import urllib.request
import zlib

PHONE = "09123456789"
KNOWN_PHONE = "09123456780"

# Screens rendered by both builds and compared: (location, signed in).
COMPARED = [("/login", False), ("/home", True), ("/solver", True), ("/benefits", True), ("/family", True),
            ("/learn", True), ("/stories", True)]
CONCERN = "اجاره خانه زیاد است و هزینه بچه دوم را نداریم."


def picture_book():
    """scripts/pictures, whose family with a stored profile the screens compared here show too."""
    loader = importlib.machinery.SourceFileLoader(
        "pictures", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts", "pictures"))
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader("pictures", loader))
    loader.exec_module(module)
    return module


failures = []
passed = 0


def fail(message):
    print("FAIL: " + message, flush=True)
    failures.append(message)


def check(condition, message):
    global passed
    if condition:
        passed += 1
    else:
        fail(message)
    return condition


# --- images ------------------------------------------------------------------------------------

class Image:
    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows  # rows of bytes, BGRA

    @staticmethod
    def read_bmp(path):
        data = open(path, "rb").read()
        offset = struct.unpack_from("<I", data, 10)[0]
        width, height = struct.unpack_from("<ii", data, 18)
        top_down = height < 0
        height = abs(height)
        stride = width * 4
        rows = [data[offset + y * stride: offset + (y + 1) * stride] for y in range(height)]
        if not top_down:
            rows.reverse()
        return Image(width, height, rows)

    @staticmethod
    def read_png(path):
        """An 8-bit RGB or RGBA picture, as nestara-snap writes them."""
        data = open(path, "rb").read()
        at, idat = 8, []
        while at < len(data):
            length, kind = struct.unpack_from(">I4s", data, at)
            body = data[at + 8:at + 8 + length]
            at += 12 + length
            if kind == b"IHDR":
                width, height, _, colour = struct.unpack_from(">IIBB", body)
            elif kind == b"IDAT":
                idat.append(body)
        step = {2: 3, 6: 4}[colour]
        raw = zlib.decompress(b"".join(idat))
        stride = width * step
        rows, previous, at = [], bytearray(stride), 0
        for _ in range(height):
            kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
            at += 1 + stride
            for x in range(stride) if kind else ():
                a = line[x - step] if x >= step else 0
                b = previous[x]
                c = previous[x - step] if x >= step else 0
                if kind == 1:
                    line[x] = (line[x] + a) & 255
                elif kind == 2:
                    line[x] = (line[x] + b) & 255
                elif kind == 3:
                    line[x] = (line[x] + ((a + b) >> 1)) & 255
                else:
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            previous = line
            # As the screenshots are: four bytes a pixel, blue first.
            rows.append(bytes(v for x in range(0, stride, step) for v in (line[x + 2], line[x + 1], line[x], 255)))
        return Image(width, height, rows)

    def pixel(self, x, y):
        b, g, r = self.rows[y][x * 4: x * 4 + 3]
        return (r, g, b)

    def write_png(self, path):
        raw = b"".join(b"\x00" + bytes(v for x in range(self.width) for v in self.pixel(x, y))
                       for y in range(self.height))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body +
                    struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)))
            out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            out.write(chunk(b"IEND", b""))


def distance(a, b):
    return max(abs(a[i] - b[i]) for i in range(3))


def changed_fraction(a, b, step=8):
    """Share of sampled pixels that differ visibly between two screenshots of one size."""
    total = changed = 0
    for y in range(0, min(a.height, b.height), step):
        for x in range(0, min(a.width, b.width), step):
            total += 1
            changed += distance(a.pixel(x, y), b.pixel(x, y)) > 24
    return changed / max(total, 1)


def block_differences(a, b, size=16):
    """The difference of mean brightness of each size x size block of two pictures of one size,
    from the largest: text drawn a little differently changes a block little, a missing edge, a cut
    field or another weight changes it much."""
    def means(image):
        out = []
        for top in range(0, image.height - size + 1, size):
            rows = image.rows[top:top + size]
            for left in range(0, image.width - size + 1, size):
                total = 0
                for row in rows:
                    block = row[left * 4:(left + size) * 4]
                    total += 114 * sum(block[0::4]) + 587 * sum(block[1::4]) + 299 * sum(block[2::4])
                out.append(total / (size * size * 1000))
        return out
    return sorted((abs(x - y) for x, y in zip(means(a), means(b))), reverse=True)


def scaled(image, width, height):
    """Nearest-neighbour resampling, enough to compare layouts of two scales."""
    rows = []
    for y in range(height):
        source = image.rows[y * image.height // height]
        rows.append(b"".join(source[(x * image.width // width) * 4:(x * image.width // width) * 4 + 4]
                             for x in range(width)))
    return Image(width, height, rows)


def sharpness(image):
    """Of the horizontal steps between neighbouring pixels that change visibly, the share that
    changes in one step: text drawn at the display's resolution has hard edges, a picture drawn
    smaller and stretched has soft ones."""
    strong = weak = 0
    for y in range(0, image.height, 2):
        row = image.rows[y]
        for x in range(0, image.width - 1):
            a = row[x * 4 + 1]
            b = row[x * 4 + 5]
            step = abs(a - b)
            if step > 24:
                weak += 1
                strong += step > 96
    return strong / max(weak, 1)


def check_gradient(image):
    """The login background is a gradient: the margins beside the centred content change colour
    smoothly across the window instead of being one flat colour."""
    xs = [30, image.width - 31]
    ys = [image.height // 6, image.height // 2, image.height * 5 // 6]
    samples = [image.pixel(x, y) for x in xs for y in ys]
    spread = max(distance(a, b) for a in samples for b in samples)
    check(spread >= 16, f"login: no gradient behind the content (colour spread {spread}: {samples})")
    # Smooth: neighbouring pixels along the left margin differ only a little.
    jumps = max(distance(image.pixel(30, y), image.pixel(30, y + 4))
                for y in range(60, image.height - 60, 4))
    check(jumps <= 12, f"login: the background is not a smooth gradient (step of {jumps})")


def find_card(image):
    """The sign-in card: a large block of one flat colour in the middle of the gradient. Returns
    (left, top, right, bottom) or None."""
    mid = image.width // 2
    best = None
    for y in range(image.height // 5, image.height * 9 // 10, 2):
        colour = image.pixel(mid, y)
        left = mid
        while left > 0 and distance(image.pixel(left - 1, y), colour) <= 3:
            left -= 1
        right = mid
        while right < image.width - 1 and distance(image.pixel(right + 1, y), colour) <= 3:
            right += 1
        width = right - left + 1
        if best is None or width > best[0]:
            best = (width, y, left, right, colour)
    if best is None or not (240 <= best[0] <= 600):
        return None
    _, row, left, right, colour = best
    column = left + 6  # inside the card's padding, clear of its rounded corners' curve
    top = row
    while top > 0 and distance(image.pixel(column, top - 1), colour) <= 3:
        top -= 1
    bottom = row
    while bottom < image.height - 1 and distance(image.pixel(column, bottom + 1), colour) <= 3:
        bottom += 1
    # The card stands out from the gradient beside it.
    outside = image.pixel(max(left - 40, 0), row)
    if distance(outside, colour) < 12 or bottom - top < 150:
        return None
    return (left, top, right, bottom)


# --- Wine --------------------------------------------------------------------------------------

def wine_env(prefix, **extra):
    env = dict(os.environ)
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    env.update(extra)
    return env


def run(args, env, timeout=120):
    return subprocess.run(args, env=env, timeout=timeout, capture_output=True, text=True)


def on_drive_z(path):
    """A Linux path as Wine's programs see it (drive Z: is the Linux root)."""
    return "Z:" + path.replace("/", "\\")


def windows_folder(env, variable):
    out = run(["wine", "cmd", "/c", "echo", f"%{variable}%"], env).stdout.strip()
    return run(["winepath", "-u", out], env).stdout.strip()


class Probe:
    def __init__(self, exe, env):
        self.process = subprocess.Popen(["wine", exe], env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, text=True, bufsize=1)

    def ask(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        lines = []
        while True:
            line = self.process.stdout.readline()
            if not line:
                return "error the probe ended", lines
            line = line.rstrip("\r\n")
            if line.startswith("ok") or line.startswith("error"):
                return line, lines
            lines.append(line)

    def end(self):
        try:
            self.process.stdin.write("quit\n")
            self.process.stdin.close()
            self.process.wait(timeout=30)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()


def start_service(server, work):
    database = os.path.join(work, "service.db")
    log = open(os.path.join(work, "service.log"), "w+")
    # Sign-in codes go to the service's terminal, here its log, where the checks read them.
    process = subprocess.Popen([server, "--listen", "127.0.0.1:0", "--db", database, "--sign-in-code", "console"],
                               stdout=log, stderr=subprocess.STDOUT)
    for _ in range(200):
        log.seek(0)
        match = re.search(r"listening on (http://127\.0\.0\.1:\d+)", log.read())
        if match:
            return process, match.group(1) + "/api/v1"
        time.sleep(0.1)
    process.kill()
    raise SystemExit("FAIL: the reference service did not start")


def main():
    installer, probe_exe, journey_exe, mingw_prefix, server, work = (os.path.abspath(a) for a in sys.argv[1:7])
    shots = os.path.abspath(sys.argv[7]) if len(sys.argv) > 7 else None
    prefix = os.path.join(work, "wineprefix")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = wine_env(prefix)

    service, base_url = start_service(server, work)
    service_log = os.path.join(work, "service.log")
    try:
        print("== a fresh Wine prefix", flush=True)
        run(["wineboot", "-i"], env, timeout=180)
        run(["wineserver", "-w"], env)

        print("== silent install", flush=True)
        result = run(["wine", installer, "/S"], env, timeout=300)
        run(["wineserver", "-w"], env)
        check(result.returncode == 0, f"installer exit code {result.returncode}")
        programs = os.path.join(windows_folder(env, "LOCALAPPDATA"), "Programs", "Nestara")
        exe = os.path.join(programs, "nestara.exe")
        if not check(os.path.isfile(exe), f"nothing installed at {exe}"):
            return
        check(os.path.isfile(os.path.join(programs, "uninstall.exe")), "no uninstaller")
        start_menu = os.path.join(windows_folder(env, "APPDATA"), "Microsoft", "Windows", "Start Menu",
                                  "Programs")
        shortcut = os.path.join(start_menu, "نستارا.lnk")
        check(os.path.isfile(shortcut), f"no Start-menu shortcut {shortcut}")

        print("== start the installed program against " + base_url, flush=True)
        app_env = wine_env(prefix, NESTARA_API_BASE_URL=base_url, NESTARA_SYSTEM_DARK="0")
        use_installed_program(exe, programs, probe_exe, env, app_env, work, shots, service_log)

        print("== the journey test from the installed folder", flush=True)
        run_journey(journey_exe, os.path.join(mingw_prefix, "bin"), programs, app_env, work)

        print("== the Windows build draws what the Linux build draws", flush=True)
        compare_with_linux(programs, app_env, work, base_url, service_log)

        print("== 150 % scaling (LogPixels 144)", flush=True)
        check_high_dpi(exe, programs, probe_exe, env, app_env, work, shots)

        print("== silent uninstall", flush=True)
        run(["wine", os.path.join(programs, "uninstall.exe"), "/S"], env)
        run(["wineserver", "-w"], env)  # the uninstaller goes on from a copy of itself
        check(not os.path.exists(programs), f"the uninstaller left {programs}")
        check(not os.path.exists(shortcut), "the uninstaller left the Start-menu shortcut")
    finally:
        service.terminate()
        service.wait(timeout=30)
        run(["wineserver", "-k"], env)


@contextlib.contextmanager
def running_program(exe, programs, probe_exe, env, app_env, work, name):
    """The installed program started with a probe beside it; both ended however the block ends."""
    err = open(os.path.join(work, name + ".err"), "w")
    app = subprocess.Popen(["wine", exe], env=app_env, cwd=programs, stdout=err, stderr=err)
    probe = Probe(probe_exe, env)
    try:
        yield app, probe
    finally:
        probe.end()
        if app.poll() is None:
            app.kill()


def settled_picture(probe, path, seconds, still, unlike=None, unlike_above=0.3):
    """Screenshots a second apart until two agree (less than `still` of them differs), counting only
    pictures that differ from `unlike` by more than `unlike_above` when it is given. None if none did."""
    previous = None
    for _ in range(seconds):
        time.sleep(1)
        probe.ask("shot " + on_drive_z(path))
        image = Image.read_bmp(path)
        if unlike is not None and changed_fraction(unlike, image) <= unlike_above:
            previous = None
            continue
        if previous is not None and changed_fraction(previous, image) < still:
            return image
        previous = image
    return None


def close_program(app, probe, name):
    answer, _ = probe.ask("close")
    check(answer == "ok", f"{name}: close: {answer}")
    try:
        code = app.wait(timeout=60)
        check(code == 0, f"{name}: exit code {code} after closing the window, expected 0")
    except subprocess.TimeoutExpired:
        fail(f"{name}: the program did not end after its window was closed")
        app.kill()


def use_installed_program(exe, programs, probe_exe, env, app_env, work, shots, service_log):
    """A new family signs in by the keyboard; the token lands in the credential store."""
    with running_program(exe, programs, probe_exe, env, app_env, work, "nestara") as (app, probe):
        drive(probe, work, shots, service_log)
        answer, lines = probe.ask("credentials")
        check(answer.startswith("ok"), f"credentials: {answer}")
        check_token_stored(lines, env["WINEPREFIX"])
        close_program(app, probe, "first start")


def run_journey(journey_exe, prefix_bin, programs, app_env, work):
    """The cross-built journey test beside the installed program, on its installed DLLs; the Qt Test
    library it needs on top is copied in for the run and taken away again."""
    added = []
    for dll in imports_of(journey_exe):
        if os.path.exists(os.path.join(programs, dll)):
            continue
        for folder in (os.path.dirname(journey_exe), prefix_bin):
            if os.path.exists(os.path.join(folder, dll)):
                shutil.copy(os.path.join(folder, dll), programs)
                added.append(os.path.join(programs, dll))
                break
    target = os.path.join(programs, os.path.basename(journey_exe))
    shutil.copy(journey_exe, target)
    added.append(target)
    pdf = os.path.join(work, "plan.pdf")
    report = os.path.join(work, "journey.txt")
    env = dict(app_env, NESTARA_JOURNEY_PDF=on_drive_z(pdf),
               NESTARA_JOURNEY_SERVICE_LOG=on_drive_z(os.path.join(work, "service.log")))
    try:
        # Wine does not hand a console program's output to a pipe: the report goes to a file.
        result = subprocess.run(["wine", target, "-o", on_drive_z(report) + ",txt"], env=env, cwd=programs,
                                capture_output=True, text=True, timeout=600)
    except subprocess.TimeoutExpired:
        fail("journey: did not end within 10 minutes")
        return
    finally:
        for path in added:
            os.remove(path)
    output = open(report, encoding="utf-8", errors="replace").read() if os.path.exists(report) else ""
    for line in output.splitlines():
        if line.startswith(("PASS", "FAIL!", "SKIP", "Totals")) or "Loc:" in line:
            print("   " + line.rstrip(), flush=True)
    totals = re.search(r"Totals: (\d+) passed, (\d+) failed, (\d+) skipped", output)
    if not check(totals is not None, f"journey: no result (exit code {result.returncode})"):
        return
    journey_passed, journey_failed, skipped = (int(n) for n in totals.groups())
    check(result.returncode == 0 and journey_failed == 0 and skipped == 0,
          f"journey: {journey_failed} failed, {skipped} skipped (exit code {result.returncode})")
    global passed
    passed += journey_passed
    check_pdf(pdf)


def call_service(base_url, method, path, body=None, token=None):
    request = urllib.request.Request(base_url + path, data=None if body is None else json.dumps(body).encode(),
                                     method=method, headers={"Content-Type": "application/json"})
    if token:
        request.add_header("Authorization", "Bearer " + token)
    with urllib.request.urlopen(request, timeout=30) as reply:
        return json.loads(reply.read() or b"null")


def known_family(base_url, service_log):
    """A family with a stored profile, signed in with the code the service wrote to its log."""
    call_service(base_url, "POST", "/auth/login", {"phone": KNOWN_PHONE})
    code = printed_code(service_log, 30)
    token = call_service(base_url, "POST", "/auth/verify", {"phone": KNOWN_PHONE, "code": code})["access_token"]
    call_service(base_url, "PATCH", "/me", {"name": "مریم"}, token)
    call_service(base_url, "PUT", "/me/family", picture_book().PROFILE, token)
    return token


def compare_with_linux(programs, app_env, work, base_url, service_log):
    """Each screen of COMPARED rendered by nestara-snap of both builds (same palette, size, data and
    bundled fonts) and compared block by block. Measured on agreeing builds: the largest block
    difference is light text on the dark gradient (Windows draws it heavier), 35 in 255, and at most
    0.8 % of the blocks differ by more than 12. With every weight drawn regular (the fault of the
    GDI face names) the solver has 3.1 % of its blocks over 12 and home 1.7 %."""
    windows_snap, linux_snap = os.environ.get("NESTARA_SNAP_WINDOWS"), os.environ.get("NESTARA_SNAP_LINUX")
    if not check(windows_snap and linux_snap, "NESTARA_SNAP_WINDOWS and NESTARA_SNAP_LINUX name the two nestara-snap builds"):
        return
    windows_snap, linux_snap = os.path.abspath(windows_snap), os.path.abspath(linux_snap)
    token = known_family(base_url, service_log)
    installed_snap = os.path.join(programs, "nestara-snap.exe")
    shutil.copy(windows_snap, installed_snap)
    try:
        for location, signed_in in COMPARED:
            name = location.strip("/").replace("/", "-") or "root"
            pictures = {}
            for build in ("linux", "windows"):
                out = os.path.join(work, f"{build}-{name}.png")
                arguments = ["--location", location, "--theme", "firoozeh", "--size", "1280x720"]
                if build == "linux":
                    environment = dict(os.environ, QT_QPA_PLATFORM="offscreen", NESTARA_API_BASE_URL=base_url)
                    command = [linux_snap, *arguments, "--out", out]
                else:
                    environment = dict(app_env)
                    command = ["wine", installed_snap, *arguments, "--out", on_drive_z(out)]
                environment.pop("NESTARA_TOKEN", None)
                if signed_in:
                    environment["NESTARA_TOKEN"] = token
                result = subprocess.run(command, env=environment, cwd=programs, capture_output=True, text=True, timeout=180)
                if not check(result.returncode == 0 and os.path.exists(out),
                             f"{location}: the {build} build did not render it: {result.stderr.strip()[-300:]}"):
                    break
                pictures[build] = Image.read_png(out)
            else:
                differences = block_differences(pictures["linux"], pictures["windows"])
                share = sum(1 for d in differences if d > 12) / len(differences)
                print(f"   {location}: largest block difference {differences[0]:.0f}, {share:.1%} of blocks over 12",
                      flush=True)
                check(differences[0] < 60 and share < 0.015,
                      f"{location}: Windows draws it otherwise (largest block difference {differences[0]:.0f}, "
                      f"{share:.1%} of blocks over 12; {work}/linux-{name}.png against windows-{name}.png)")
    finally:
        os.remove(installed_snap)


def imports_of(module):
    out = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", module], capture_output=True, text=True).stdout
    return re.findall(r"DLL Name: (\S+)", out)


def letters(text):
    """What a reader sees, letter by letter: no spaces, direction marks or half-spaces."""
    controls = {"\u200c", "\u200d", "\u200e", "\u200f"} | {chr(c) for c in range(0x202A, 0x202F)} \
        | {chr(c) for c in range(0x2066, 0x206A)}
    return "".join(c for c in unicodedata.normalize("NFKC", text) if not c.isspace() and c not in controls)


def check_pdf(pdf):
    if not check(os.path.exists(pdf), "the plan was not saved as a PDF"):
        return
    text = subprocess.run(["pdftotext", "-enc", "UTF-8", pdf, "-"], capture_output=True, text=True).stdout
    check(letters(CONCERN) in letters(text),
          f"the saved plan does not read back the concern in Persian: {text[:300]!r}")
    check(letters("برنامه پیشنهادی خانواده شما") in letters(text), "the saved plan has no Persian title")


def settled_screen(exe, programs, probe_exe, env, app_env, work, name):
    """Starts the program, waits for its window and for the screen to settle, closes it. Returns
    the window's description and the picture (None when it never settled)."""
    with running_program(exe, programs, probe_exe, env, app_env, work, name) as (app, probe):
        answer, _ = probe.ask("wait-visible 120")
        if not check(answer.startswith("ok"), f"{name}: window: {answer}"):
            return answer, None
        picture = settled_picture(probe, os.path.join(work, name + ".bmp"), 30, 0.005)
        check(picture is not None, f"{name}: the screen did not settle")
        close_program(app, probe, name)
        return answer, picture


def check_high_dpi(exe, programs, probe_exe, env, app_env, work, shots):
    """The same screen at 100 % and at 150 %: the window one and a half times as large, the layout
    the same, the text drawn at the display's resolution (crisp, not a stretched picture)."""
    _, at_100 = settled_screen(exe, programs, probe_exe, env, app_env, work, "screen-100")
    run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d", "144",
         "/f"], env)
    run(["wineserver", "-w"], env)
    try:
        answer, at_150 = settled_screen(exe, programs, probe_exe, env, app_env, work, "screen-150")
    finally:
        run(["wine", "reg", "delete", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/f"], env)
        run(["wineserver", "-w"], env)
    check("rect=15,15,1920x1080 " in answer, f"150 %: window not at (15, 15) with 1920 x 1080: {answer}")
    check("dpi=144" in answer, f"150 %: the window's DPI: {answer}")
    if at_100 is None or at_150 is None:
        return
    if shots:
        at_100.write_png(os.path.join(shots, "windows-home.png"))
        at_150.write_png(os.path.join(shots, "windows-home-150.png"))
    smaller = scaled(at_150, at_100.width, at_100.height)
    difference = changed_fraction(smaller, at_100, step=4)
    check(difference < 0.1, f"150 %: not the 100 % layout scaled ({difference:.0%} of it differs)")
    crisp_100, crisp_150 = sharpness(at_100), sharpness(at_150)
    print(f"   hard edges: {crisp_100:.2f} at 100 %, {crisp_150:.2f} at 150 %", flush=True)
    check(crisp_150 >= 0.8 * crisp_100,
          f"150 %: text is blurred (hard edges {crisp_150:.2f} against {crisp_100:.2f} at 100 %)")


def requests_logged(service_log):
    """(method, path, status) of every request the service answered so far: its log has one JSON
    object a line, among lines of other kinds."""
    seen = []
    for line in open(service_log, encoding="utf-8", errors="replace"):
        try:
            entry = json.loads(line)
        except ValueError:
            continue
        if isinstance(entry, dict) and {"method", "path", "status"} <= entry.keys():
            seen.append((entry["method"], entry["path"], entry["status"]))
    return seen


def drive(probe, work, shots, service_log):
    print("== the window after its first frame", flush=True)
    answer, _ = probe.ask("wait-visible 120")
    if not check(answer.startswith("ok"), f"window: {answer}"):
        return
    check("rect=10,10,1280x720 " in answer, f"window not at (10, 10) with 1280 x 720: {answer}")
    check("title=nestara" in answer, f"window title: {answer}")

    print("== the login screen", flush=True)
    # Once the entrance of the login groups has ended: two pictures a second apart agree.
    login = settled_picture(probe, os.path.join(work, "login.bmp"), 30, 0.005)
    if not check(login is not None, "login: the screen did not settle"):
        return
    check_gradient(login)
    card = find_card(login)
    if not check(card is not None, "login: no sign-in card in the middle of the window"):
        return
    if shots:
        login.write_png(os.path.join(shots, "windows-login.png"))

    print("== sign in with a phone number, Enter and the code the service sent", flush=True)
    left, top, right, bottom = card
    # The phone field sits above the sign-in button (48 high) at the card's bottom, 20 inside it.
    # The window system hands the click and the keys over in the order they were made.
    probe.ask(f"click {(left + right) // 2} {bottom - 104}")
    probe.ask("type " + PHONE)
    typed = settled_picture(probe, os.path.join(work, "typed.bmp"), 30, 0.005)
    if not check(typed is not None, "login: the screen did not settle after typing the number"):
        return
    probe.ask("key RETURN")
    code = printed_code(service_log, 30)
    if not check(code is not None, "no sign-in code in the service's terminal after Enter"):
        return
    # The code step takes the card over (heading, field, links) and the code field has the focus.
    step = settled_picture(probe, os.path.join(work, "code.bmp"), 30, 0.005, unlike=typed, unlike_above=0.003)
    if not check(step is not None, "the code step did not replace the number on the card"):
        return
    if shots:
        step.write_png(os.path.join(shots, "windows-login-code.png"))
    probe.ask("type " + code)

    # A new family: onboarding replaces the whole login screen (an error message on it would
    # change a small part), then settles: two pictures a second apart agree.
    after = settled_picture(probe, os.path.join(work, "onboarding.bmp"), 60, 0.02, unlike=login)
    if not check(after is not None, "onboarding did not replace the login screen after the code"):
        return
    if shots:
        after.write_png(os.path.join(shots, "windows-onboarding.png"))
    answered = requests_logged(service_log)
    check(("POST", "/api/v1/auth/login", 202) in answered, f"the number was not answered with a code: {answered}")
    check(("POST", "/api/v1/auth/verify", 200) in answered, f"no code answered 200: {answered}")
    check(not [r for r in answered if r[2] >= 500], f"service failures while signing in: {answered}")


def printed_code(service_log, seconds):
    """The code of the last sign-in code line the service wrote, once there is one."""
    for _ in range(seconds * 10):
        codes = re.findall(r"sign-in code for \S+: (\d+)", open(service_log, encoding="utf-8", errors="replace").read())
        if codes:
            return codes[-1]
        time.sleep(0.1)
    return None


def check_token_stored(credential_lines, prefix):
    """The token is in the Windows credential store, and no file of the prefix holds it."""
    entries = [line.split(" ", 2)[1:] for line in credential_lines if line.startswith("cred ")]
    ours = [(target, blob) for target, blob in entries if "Nestara" in target]
    if not check(ours, f"no Nestara entry in the credential store ({[t for t, _ in entries]})"):
        return
    target, blob = ours[0]
    secret = bytes.fromhex(blob)
    candidates = {secret}
    for encoding in ("utf-16-le", "utf-8"):
        try:
            candidates.add(secret.decode(encoding).encode("utf-8"))
        except UnicodeDecodeError:
            pass
    candidates = {c for c in candidates if len(c) >= 16}
    check(candidates, f"the stored secret of {target} is too short to be a token")
    drive_c = os.path.join(prefix, "drive_c")
    for directory, _, files in os.walk(drive_c):
        for name in files:
            path = os.path.join(directory, name)
            try:
                data = open(path, "rb").read()
            except OSError:
                continue
            for token in candidates:
                if token in data or token.decode("utf-8", "ignore").encode("utf-16-le") in data:
                    fail(f"the token is in a file: {path}")
                    return


if __name__ == "__main__":
    main()
    if failures:
        print(f"{len(failures)} of {passed + len(failures)} checks failed")
        sys.exit(1)
    print(f"all {passed} installed-application checks passed")
