#!/usr/bin/env python3
# Copyright (c) 2026 The Simps developers. MIT license.
"""Takes docs/screenshot-web.png: the web page in headless Chromium after
1/x over [1, 2] to eps 1e-14, typed as a user would, cropped to the window
and what the page shows under it.

    web-screenshot.py [PAGE_DIR] [OUTPUT]   (build/web/page, docs/screenshot-web.png)"""

import base64
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "web"))
import browser  # noqa: E402

from selenium.webdriver.common.action_chains import ActionChains  # noqa: E402
from selenium.webdriver.common.keys import Keys  # noqa: E402


def main():
    page = sys.argv[1] if len(sys.argv) > 1 else str(ROOT / "build" / "web" / "page")
    out = sys.argv[2] if len(sys.argv) > 2 else str(ROOT / "docs" / "screenshot-web.png")
    server = browser.PageServer(page)
    b = browser.Browser("en-US")
    try:
        b.driver.set_window_size(900, 1600)  # all of it in view
        b.open(server.url)
        for control, text in (("Edit8", "1"), ("Edit11", "1"), ("Edit4", "1e-14")):
            b.element(control).click()
            ActionChains(b.driver).send_keys(text).perform()
        b.element("Button2").click()
        b.wait_for("return document.getElementById('Edit5').value !== ''")
        b.element("Edit5").click()
        ActionChains(b.driver).send_keys(Keys.END).perform()
        b.wait_for("return document.getElementById('Form1').getAttribute('aria-busy') === 'false'")
        # The window and what the page shows under it: the line of what is
        # known exactly, the picture and the table of refinements.
        left, top, right, bottom = b.js(
            "const rects = ['window', 'exact', 'refinement'].map("
            "(id) => document.getElementById(id).getBoundingClientRect());"
            " return [Math.min(...rects.map((r) => r.left)) + scrollX, rects[0].top + scrollY,"
            " Math.max(...rects.map((r) => r.right)) + scrollX, Math.max(...rects.map((r) => r.bottom)) + scrollY];")
        shot = b.driver.execute_cdp_cmd("Page.captureScreenshot", {
            "format": "png",
            "clip": {"x": left - 8, "y": top - 8, "width": right - left + 16, "height": bottom - top + 16, "scale": 1}})
        pathlib.Path(out).write_bytes(base64.b64decode(shot["data"]))
    finally:
        b.quit()
        server.close()
    print(out)


if __name__ == "__main__":
    main()
