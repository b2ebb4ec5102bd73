#!/usr/bin/env python3
# Copyright (c) 2026 The Simps developers. MIT license.
"""The web page's figures, side by side in one run:

- one long calculation, 1/(x + 0.0001) on [0, 1] to eps 1e-14 (2^25
  subintervals), in WebAssembly under Node.js and in the page, against
  simps-cli on the software arithmetic and on the x87 unit, each on one core
  (target: WebAssembly within 1.5 times the native software arithmetic);
- the page's size (target: at most 400 KB), and with its manifest, service
  worker and icons (target: at most 450 KB);
- the time from the start of loading the page from 127.0.0.1 to its being
  usable (target: under 1 s);
- the time from Escape during a long calculation to the cancel box (target:
  under 1 s).

Every time is the best of the rounds (the machine may be shared); the CPU
model and the load are printed beside them.

    web-bench.py [--quick] [--web build/web] [--soft build/soft] [--x87 build/release]

--quick: one round, and a shorter calculation (t = 0.01) for the speed ratio."""

import argparse
import gzip
import os
import pathlib
import shutil
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "web"))
import browser  # noqa: E402

from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402

NODE_RUN = r"""
const [corePath, t, rounds] = process.argv.slice(1);
require(corePath)({}).then((core) => {
  const set = (control, text) => core.ccall("SimpsSetField", "number", ["string", "string", "number"], [control, text, 0]);
  const times = [];
  let answer;
  for (let i = 0; i < Number(rounds); ++i) {
    // f = 1, r = 1, t, a = 0, b = 1, eps = 1e-14, by their controls' names.
    for (const [control, text] of [["Edit8", "1"], ["Edit11", "1"], ["Edit12", t], ["Edit2", "0"], ["Edit3", "1"],
                                   ["Edit4", "1e-14"]]) set(control, text);
    const start = process.hrtime.bigint();
    answer = JSON.parse(core.ccall("SimpsCalculate", "string", [], []));
    times.push(Number(process.hrtime.bigint() - start) / 1e9);
  }
  console.log(JSON.stringify({ best: Math.min(...times), answer }));
});
"""


def cpu_line():
    """The CPU model, the cores and the load, as every benchmark script prints them."""
    return subprocess.run([str(ROOT / "scripts" / "cpu-model.sh")], capture_output=True, text=True,
                          check=True).stdout.strip()


def native_seconds(cli, t, rounds):
    """Best wall time of simps-cli on one core (taskset: no helper threads)."""
    best, text = None, None
    for _ in range(rounds):
        start = time.monotonic()
        out = subprocess.run(["taskset", "-c", "0", str(cli), "--f", "1", "--r", "1", "--t", t, "--a", "0",
                              "--b", "1", "--eps", "1e-14", "--verbose"],
                             capture_output=True, text=True, check=True, env={**os.environ, "LC_ALL": "C"})
        took = time.monotonic() - start
        best = took if best is None else min(best, took)
        text = out.stdout.split("\t")[0].strip()  # the result; then the count and the difference
    return best, text


def node_seconds(core, t, rounds):
    node = shutil.which("node") or shutil.which("nodejs")
    out = subprocess.run(["taskset", "-c", "0", node, "--no-experimental-fetch", "-e", NODE_RUN,
                          str(core.resolve()), t, str(rounds)],
                         capture_output=True, text=True, check=True)
    import json
    result = json.loads(out.stdout)
    answer = result["answer"]
    return result["best"], answer.get("result")


def page_figures(page_dir, t, rounds):
    """Load-to-usable, the long calculation in the page and Escape-to-cancel-box, best of `rounds`."""
    server = browser.PageServer(page_dir)
    b = browser.Browser("en-US")
    loads, calcs, cancels = [], [], []
    text = None
    try:
        for _ in range(rounds + 1):  # the first load fills the browser's caches: not counted
            loads.append(b.open(server.url) / 1000)
        loads = loads[1:]
        fill = ("const f = (id, v) => { document.getElementById(id).value = v; };"
                "f('Edit8', '1'); f('Edit11', '1'); f('Edit12', arguments[0]); f('Edit2', '0'); f('Edit3', '1');"
                "f('Edit4', '1e-14'); f('Edit5', '');")
        for _ in range(rounds):
            b.js(fill, t)
            start = time.monotonic()
            b.element("Button2").click()
            b.wait_for("return document.getElementById('Edit5').value !== ''", timeout=600, interval=0.01)
            calcs.append(time.monotonic() - start)
            text = b.js("return document.getElementById('Edit5').value")
        for _ in range(rounds):
            b.js(fill, "0.0001")
            b.element("Button2").click()
            b.wait_for("return document.getElementById('status').textContent !== ''", timeout=60)
            start = time.monotonic()
            ActionChains(b.driver).send_keys(Keys.ESCAPE).perform()
            b.wait_for("return !document.getElementById('box-shade').hidden", timeout=60, interval=0.002)
            cancels.append(time.monotonic() - start)
            ActionChains(b.driver).send_keys(Keys.ENTER).perform()
            b.wait_for("return document.getElementById('Form1').getAttribute('aria-busy') === 'false'")
    finally:
        b.quit()
        server.close()
    return min(loads), min(calcs), text, min(cancels)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--web", default="build/web")
    parser.add_argument("--soft", default="build/soft")
    parser.add_argument("--x87", default="build/release")
    args = parser.parse_args()
    os.chdir(ROOT)
    rounds = 1 if args.quick else 3
    t = "0.01" if args.quick else "0.0001"

    page = pathlib.Path(args.web) / "page"
    files = sorted(p for p in page.iterdir() if p.is_file())
    print(cpu_line())
    # The page itself is one file; the installed web app adds its manifest,
    # service worker and icons.
    for label, group, target in (("page", [page / "index.html"], 400), ("installed page", files, 450)):
        size = sum(p.stat().st_size for p in group)
        gzipped = sum(len(gzip.compress(p.read_bytes(), 9)) for p in group)
        print(f"{label}: {len(group)} file(s), {size / 1000:.1f} KB ({gzipped / 1000:.1f} KB gzip -9);"
              f" target at most {target} KB")

    print(f"long calculation: 1/(x + {t}) on [0, 1], eps 1e-14, best of {rounds}, one core")
    rows = []
    node_time, node_text = node_seconds(pathlib.Path(args.web) / "web" / "simps-core-node.js", t, rounds)
    rows.append(("WebAssembly under Node.js", node_time, node_text))
    load, page_time, page_text, cancel = page_figures(page, t, rounds)
    rows.append(("WebAssembly in the page", page_time, page_text))
    soft_time = None
    for name, build in (("native, software arithmetic", args.soft), ("native, x87 unit", args.x87)):
        cli = pathlib.Path(build) / "cli" / "simps-cli"
        if not cli.exists():
            print(f"  {name}: no {cli}, not measured")
            continue
        cache = pathlib.Path(build) / "CMakeCache.txt"
        if cache.exists() and "SIMPS_SOFT_PORTABLE:BOOL=ON" in cache.read_text(errors="replace"):
            name += " (plain multiply and divide)"
        took, text = native_seconds(cli, t, rounds)
        rows.append((name, took, text))
        if build == args.soft:
            soft_time = took
    for name, took, text in rows:
        ratio = f", {took / soft_time:.2f} x the software arithmetic" if soft_time else ""
        print(f"  {name:45} {took:7.3f} s{ratio}   {text}")
    if len({text for _, _, text in rows}) != 1:
        print("  the texts differ!")
        sys.exit(1)
    if soft_time:
        print(f"target: WebAssembly within 1.5 x the software arithmetic on one thread: "
              f"{node_time / soft_time:.2f} x under Node.js, {page_time / soft_time:.2f} x in the page")
    print(f"page usable {load * 1000:.0f} ms after loading began (best of {rounds}); target under 1000 ms")
    print(f"Escape to the cancel box: {cancel * 1000:.0f} ms (best of {rounds}); target under 1000 ms")


if __name__ == "__main__":
    main()
