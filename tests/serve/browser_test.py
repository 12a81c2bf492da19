#!/usr/bin/env python3
"""The web page in a real browser: `skyhop serve` started on a free loopback port with a HOME of
its own, headless Chromium driven through Selenium loads /, a DX call is typed, and the band x hour
grid, the coverage map and the MUF curve must appear and follow a change of mode; a DX that is no
station must be said so on the page. Then the same page on a phone's screen (390 x 844): nothing
wider than the screen (the grid scrolls inside its box, the map's legend wraps), the LUF curve
labelled, and the icon served. Usage: browser_test.py PATH/TO/skyhop

Exit status 0 when all holds, 1 on a failure, 77 (skipped) when Chromium, its driver or Selenium
is not installed (scripts/install-deps.sh installs all three)."""

import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import urllib.request

SKIP = 77
WAIT_S = 30  # each wait on the page; the grid and the map take well under a second here

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service as DriverService
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select, WebDriverWait
except ImportError:
    print("browser test skipped: python3-selenium is not installed")
    sys.exit(SKIP)


def find_program(env_name, names):
    given = os.environ.get(env_name)
    if given:
        return given
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    return None


def start_server(skyhop, folder):
    env = dict(os.environ, HOME=os.path.join(folder, "home"), XDG_DATA_HOME=os.path.join(folder, "data"))
    os.makedirs(env["HOME"])
    os.makedirs(env["XDG_DATA_HOME"])
    work = os.path.join(folder, "work")
    os.makedirs(work)
    server = subprocess.Popen([skyhop, "serve", "--listen", "127.0.0.1:0"], cwd=work, env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    # The one line it prints once it listens names the port; read it with a bound, so a server that
    # never gets that far fails the test instead of hanging it.
    line = []
    reader = threading.Thread(target=lambda: line.append(server.stdout.readline()), daemon=True)
    reader.start()
    reader.join(WAIT_S)
    match = re.fullmatch(r"skyhop serve: listening on http://127\.0\.0\.1:(\d+)/\n", line[0] if line else "")
    if not match:
        server.kill()
        raise AssertionError("no listening line from skyhop serve: %r; stderr: %s"
                             % (line, server.stderr.read()))
    return server, int(match.group(1))


def start_browser(folder):
    chromium = find_program("CHROMIUM", ["chromium", "chromium-browser"])
    driver_path = find_program("CHROMEDRIVER", ["chromedriver"])
    if not chromium or not driver_path:
        print("browser test skipped: chromium or chromedriver is not installed")
        sys.exit(SKIP)
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for flag in ("--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--window-size=1400,1200", "--user-data-dir=" + os.path.join(folder, "profile")):
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to run as root with its sandbox
    return webdriver.Chrome(service=DriverService(executable_path=driver_path), options=options)


def grid_state(driver):
    """Rows and cells of the grid, and the cells whose colour class is not their number's."""
    return driver.execute_script("""
        const rows = document.querySelectorAll('#grid tbody tr');
        const cells = document.querySelectorAll('#grid tbody td.cell');
        let wrong = 0;
        for (const c of cells) {
            const p = Number(c.textContent);
            const want = p < 10 ? 'r0' : p < 33 ? 'r1' : p < 66 ? 'r2' : 'r3';
            if (!c.classList.contains(want)) wrong++;
        }
        return [rows.length, cells.length, wrong];""")


def muf_points(driver):
    return driver.execute_script(
        "const l = document.getElementById('muf-line'); return l ? l.getAttribute('points') : '';")


def check_page(driver, port):
    base = "http://127.0.0.1:%d" % port
    with urllib.request.urlopen(base + "/api/health", timeout=WAIT_S) as reply:
        band_count = len(json.load(reply)["data"]["bands"])
    assert band_count > 0, "SKYHOP.DEF gave the server no bands"
    driver.get(base + "/")
    wait = WebDriverWait(driver, WAIT_S)

    wait.until(lambda d: d.execute_script(
        "const m = document.getElementById('map'); return m.complete && m.naturalWidth > 0;"))
    assert driver.execute_script("return document.getElementById('map').naturalWidth;") == 1280

    driver.find_element(By.ID, "dx").send_keys("VP8LP")
    wait.until(lambda d: grid_state(d)[0] > 0)
    rows, cells, wrong = grid_state(driver)
    assert rows == band_count, "%d grid rows for %d bands" % (rows, band_count)
    assert cells == 24 * rows, "%d cells for %d rows" % (cells, rows)
    assert wrong == 0, "%d cells coloured against their reliability" % wrong
    wait.until(lambda d: len(muf_points(d).split()) == 24)
    assert "VP8LP" in driver.find_element(By.ID, "summary").text
    # The map marks the DX the page shows, and its path.
    wait.until(lambda d: "dx=VP8LP" in d.execute_script("return document.getElementById('map').src;"))
    wait.until(lambda d: d.execute_script(
        "const m = document.getElementById('map'); return m.complete && m.naturalWidth > 0;"))

    Select(driver.find_element(By.ID, "mode")).select_by_visible_text("FT8")
    wait.until(lambda d: "FT8" in d.find_element(By.ID, "summary").text)
    assert grid_state(driver)[1] == 24 * band_count

    dx = driver.find_element(By.ID, "dx")
    dx.clear()
    dx.send_keys("#NOWHERE")
    wait.until(lambda d: "not a call sign" in d.find_element(By.ID, "status").text)
    wait.until(lambda d: "dx=" not in d.execute_script("return document.getElementById('map').src;"))


PHONE = (390, 844)


def check_phone(driver, port):
    """The page at a phone's size: it was 582 px wide, the grid cut and the map's legend unreadable."""
    base = "http://127.0.0.1:%d" % port
    width, height = PHONE
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": 3, "mobile": True})
    try:
        driver.get(base + "/")
        wait = WebDriverWait(driver, WAIT_S)
        driver.find_element(By.ID, "dx").send_keys("VP8LP")
        wait.until(lambda d: grid_state(d)[0] > 0)
        wait.until(lambda d: len(muf_points(d).split()) == 24)
        wait.until(lambda d: d.execute_script(
            "const m = document.getElementById('map'); return m.complete && m.naturalWidth > 0;"))
        page_width, view_width = driver.execute_script(
            "return [document.documentElement.scrollWidth, window.innerWidth];")
        assert view_width == width, "the viewport is %d px, not the phone's %d" % (view_width, width)
        assert page_width <= width, "the page is %d px wide on a %d px screen" % (page_width, width)
        box, table, right = driver.execute_script("""
            const box = document.getElementById('grid-box');
            return [box.clientWidth, box.scrollWidth, box.getBoundingClientRect().right];""")
        assert right <= width and table > box, "the grid box: %d px showing %d px, right edge %d" % (box, table, right)
        legend = driver.execute_script("""
            const spans = [...document.querySelectorAll('#map-legend span')];
            const tops = new Set(spans.map((s) => Math.round(s.getBoundingClientRect().top)));
            return [spans.length, Math.max(...spans.map((s) => s.getBoundingClientRect().right)), tops.size,
                    Math.min(...spans.map((s) => parseFloat(getComputedStyle(s).fontSize)))];""")
        assert legend[0] == 11, "%d MUF steps in the map's legend" % legend[0]
        assert legend[1] <= width and legend[2] > 1, "the map's legend: right edge %d, %d lines" % (legend[1], legend[2])
        assert legend[3] >= 12, "the map's legend at %.1f px" % legend[3]
        assert "LUF" in driver.execute_script(
            "const l = document.getElementById('luf-label'); return l ? l.textContent : '';"), "the LUF curve has no label"
        # With a band chosen the map is coloured by the mode's reliability, and the legend says so.
        Select(driver.find_element(By.ID, "band")).select_by_index(1)
        wait.until(lambda d: "band=" in d.execute_script("return document.getElementById('map').src;"))
        assert "reliability for SSB" in driver.find_element(By.ID, "map-legend").text
        assert len(driver.find_elements(By.CSS_SELECTOR, "#map-legend span")) == 4
    finally:
        driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    with urllib.request.urlopen(base + "/favicon.ico", timeout=WAIT_S) as reply:
        assert reply.status == 200 and reply.headers["Content-Type"] == "image/svg+xml", "no icon at /favicon.ico"


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    folder = tempfile.mkdtemp(prefix="skyhop-browser-")
    server = driver = None
    result = 1
    try:
        server, port = start_server(os.path.abspath(sys.argv[1]), folder)
        driver = start_browser(folder)
        check_page(driver, port)
        check_phone(driver, port)
        print("browser test: grid, map and MUF curve drawn, on a desktop and on a phone")
        result = 0
    except AssertionError as fault:
        print("browser test failed:", fault)
    finally:
        if driver is not None:
            driver.quit()
        if server is not None:
            server.send_signal(signal.SIGTERM)
            try:
                status = server.wait(WAIT_S)
            except subprocess.TimeoutExpired:
                server.kill()
                server.wait()
                status = "none: killed after %d s" % WAIT_S
            if status != 0:
                print("skyhop serve did not end cleanly on SIGTERM: status", status)
                result = 1
        shutil.rmtree(folder, ignore_errors=True)
    return result


if __name__ == "__main__":
    sys.exit(main())
