#!/usr/bin/env python3
# Copyright (c) 2026 The Simps developers. MIT license.
"""The page under an accessibility engine (axe-core, from the npm registry,
pinned in package-lock.json beside this file; `npm ci` there installs it) in
headless Chromium: after start, after a result, with an error box open, on a
phone's width, in the dark scheme, and asking for more contrast. No
violation that axe-core calls serious or critical, but the contrast of the
window's captions and fields in their specified colours; asking for more
contrast, none at all.

    axe_test.py PAGE_DIR AXE_MIN_JS"""

import pathlib
import sys
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import browser  # noqa: E402

AXE = None

# The window's captions and fields whose specified colours are fainter than
# 4.5:1: red on silver ("INTEGRALE=" and the formula's line, 2.2:1), red on
# white (the method's caption and the fields a, b and eps, 4.0:1) and red on
# the buttons' grey ("ESCI", 3.0:1). Kept by default, as the window shows
# them; stronger where the reader asks for more contrast.
SPECIFIED_FAINT = {"#Label2", "#Label3", "#Label8", "#Edit2", "#Edit3", "#Edit4", "#Button1"}


class AccessibilityTest(browser.ServedPageTest):
    @classmethod
    def setUpClass(cls):
        cls.axe = pathlib.Path(AXE).read_text(encoding="utf-8")
        super().setUpClass()

    def setUp(self):
        self.b.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        self.b.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "", "features": []})

    def violations(self):
        """axe-core's serious and critical violations: rule -> the nodes' selectors."""
        self.b.js(self.axe)
        self.b.driver.set_script_timeout(60)
        found = self.b.driver.execute_async_script("""
            const done = arguments[0];
            axe.run(document, {resultTypes: ['violations']}).then((r) => done(r.violations.map((v) =>
              [v.id, v.impact, v.nodes.map((n) => n.target.join(' '))])), (e) => done(String(e)));""")
        self.assertIsInstance(found, list, found)
        return {rule: nodes for rule, impact, nodes in found if impact in ("serious", "critical")}

    def assert_only_specified_faint(self, found):
        contrast = set(found.pop("color-contrast", []))
        self.assertEqual({}, found)
        self.assertLessEqual(contrast, SPECIFIED_FAINT)

    def open(self, fields=None, width=None):
        if width is not None:
            self.b.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": 844, "deviceScaleFactor": 1, "mobile": True})
        self.b.driver.get("about:blank")
        self.b.open(self.server.url)
        if fields:
            for control, text in fields.items():
                self.b.js("arguments[0].value = arguments[1]", self.b.element(control), text)
            self.b.element("Button2").click()
            self.b.wait_for("return document.getElementById('Form1').getAttribute('aria-busy') === 'false'")

    RESULT = {"Edit8": "1", "Edit11": "1", "Edit4": "1e-14"}

    def test_after_start(self):
        self.open()
        self.assert_only_specified_faint(self.violations())

    def test_after_a_result(self):
        self.open(self.RESULT)
        self.assertEqual("0.69314718055995", self.b.element("Edit5").get_attribute("value"))
        self.assert_only_specified_faint(self.violations())

    def test_with_an_error_box_open(self):
        self.open({"Edit2": "abc"})
        self.b.wait_for("return !document.getElementById('box-shade').hidden")
        self.assert_only_specified_faint(self.violations())
        ActionChains(self.b.driver).send_keys(Keys.ENTER).perform()

    def test_on_a_phone(self):
        self.open(self.RESULT, width=390)
        self.assert_only_specified_faint(self.violations())

    def test_dark(self):
        self.b.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": "prefers-color-scheme", "value": "dark"}]})
        self.open(self.RESULT)
        self.assert_only_specified_faint(self.violations())

    def test_more_contrast_has_no_violation(self):
        self.b.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": "prefers-contrast", "value": "more"}]})
        for fields in (None, self.RESULT, {"Edit2": "abc"}):
            with self.subTest(fields=fields):
                self.open(fields)
                self.assertEqual({}, self.violations())


if __name__ == "__main__":
    browser.ServedPageTest.page_dir, AXE = sys.argv[1], sys.argv[2]
    if not pathlib.Path(AXE).is_file():
        sys.exit(f"no axe-core at {AXE}: run `npm ci` in tests/web (./dev.sh test does)")
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])
