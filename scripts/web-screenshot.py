#!/usr/bin/env python3
# Copyright (c) 2026 The Simps developers. MIT license.
"""Takes the web page's pictures for the README: the page in headless
Chromium after 1/x over [1, 2] to eps 1e-14, on a phone's screen (390 CSS px
wide), a laptop's (1280) and a wide monitor's (1920), each the whole page.

    web-screenshot.py [PAGE_DIR] [FOLDER]   (build/web/page, docs): FOLDER/screenshot-web-WIDTH.png"""

import base64
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "web"))
import browser  # noqa: E402

SCREENS = [(390, 844), (1280, 800), (1920, 1080)]


def main():
    page = sys.argv[1] if len(sys.argv) > 1 else str(ROOT / "build" / "web" / "page")
    folder = pathlib.Path(sys.argv[2] if len(sys.argv) > 2 else ROOT / "docs")
    server = browser.PageServer(page)
    b = browser.Browser("en-US")
    try:
        for width, height in SCREENS:
            b.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 600})
            # The problem in the page's address, as a shared link gives it.
            b.open(server.url + "#f=1&r=1&eps=1e-14")
            b.wait_for("return document.getElementById('Edit5').value !== ''"
                       " && document.getElementById('Form1').getAttribute('aria-busy') === 'false'")
            b.js("document.activeElement.blur()")
            full = b.js("return [document.documentElement.scrollWidth, document.documentElement.scrollHeight]")
            shot = b.driver.execute_cdp_cmd("Page.captureScreenshot", {
                "format": "png", "captureBeyondViewport": True,
                "clip": {"x": 0, "y": 0, "width": full[0], "height": full[1], "scale": 1}})
            out = folder / f"screenshot-web-{width}.png"
            out.write_bytes(base64.b64decode(shot["data"]))
            print(out)
    finally:
        b.quit()
        server.close()


if __name__ == "__main__":
    main()
