#!/usr/bin/env python3
# Copyright (c) 2026 The Simps developers. MIT license.
"""The web page in headless Chromium, as a user meets it: the window's
controls, the keyboard, the calculation, the message box, abandoning a long
calculation, the line under the window that says what is known exactly, the
picture, the convergence picture and the table of refinements under it (the
table and the convergence picture against a native simps-cli's, the same C++
on the other arithmetic), the locale's separator
and the fields' descriptions in it, "ESCI", the page opened from disk, and
nothing asked of any other origin.

    page_test.py PAGE_DIR LAYOUT_DESCRIPTION NATIVE_SIMPS_CLI"""

import decimal
import os
import pathlib
import json
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
import xml.etree.ElementTree as ET
from decimal import Decimal

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import browser  # noqa: E402

PAGE_DIR = None
DESCRIPTION = None
NATIVE_CLI = None

# The window's tab order, a to t.
TAB_ORDER = ["Edit2", "Button1", "Button2", "Edit3", "Edit4", "Edit5",
             "Edit1", "Edit6", "Edit7", "Edit8", "Edit9", "Edit10", "Edit11", "Edit12"]
FIELD = {"a": "Edit2", "b": "Edit3", "eps": "Edit4", "result": "Edit5",
         "c": "Edit1", "d": "Edit6", "e": "Edit7", "f": "Edit8",
         "p": "Edit9", "q": "Edit10", "r": "Edit11", "t": "Edit12"}


def mul_div(a, b, c):
    """(a * b) / c rounded to the nearest integer, halves away from zero."""
    q, r = divmod(abs(a * b), abs(c))
    if 2 * r >= abs(c):
        q += 1
    return q if (a * b < 0) == (c < 0) else -q


# Published constants to 50 significant digits.
PI = Decimal("3.1415926535897932384626433832795028841971693993751")
LN2 = Decimal("0.69314718055994530941723212145817656807550013436026")


def arctan_of_large(x):
    """arctan x for an integer x > 1000: pi/2 - arctan(1/x), the series of
    arctan(1/x), to 60 digits."""
    with decimal.localcontext() as context:
        context.prec = 60
        y = 1 / Decimal(x)
        total, term, k = PI / 2, y, 1
        while abs(term) > Decimal("1e-70"):
            total -= term / k
            term *= -y * y
            k += 2
        return total


def general(value, digits):
    """`value` to `digits` significant digits (a tie away from zero) laid out
    as the general format lays out its digits: plain notation for 0.0001 <=
    |value| < 10^15, else scientific, no trailing zeros."""
    if value == 0:
        return "0"
    with decimal.localcontext() as context:
        context.prec = digits
        context.rounding = decimal.ROUND_HALF_UP
        sign, digit_tuple, exponent = (+value).as_tuple()
    text = "".join(map(str, digit_tuple)).rstrip("0")
    E = len(digit_tuple) + exponent  # value = 0.text * 10^E
    out = "-" if sign else ""
    if -3 <= E <= 15:
        if E >= 1:
            out += text[:E].ljust(E, "0") + ("." + text[E:] if len(text) > E else "")
        else:
            out += "0." + "0" * -E + text
    else:
        out += text[0] + ("." + text[1:] if len(text) > 1 else "") + f"E{E - 1}"
    return out


def native_table(fields, rows=None):
    """The table of refinements that a native simps-cli --table --exact
    prints for `fields` (roles to texts): the header's cells and each row's,
    every row or the first `rows` (the calculation is then stopped)."""
    command = [NATIVE_CLI, "--table", "--exact", "--separator", "."]
    for role, text in fields.items():
        command += [f"--{role}", text]
    table = []
    with subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                          env={**os.environ, "LC_ALL": "C"}) as cli:
        for line in cli.stdout:
            cells = line.rstrip("\n").split("\t")
            if cells[0] == "n" or (table and len(cells) == len(table[0])):
                table.append(cells)
            elif table:
                break  # the result line
            if rows is not None and len(table) == rows + 1:
                break
        cli.kill()
    return table


def native_convergence(fields):
    """The convergence picture that a native simps-cli --convergence writes
    for `fields` (roles to texts), as text."""
    path = pathlib.Path(os.environ.get("TMPDIR", "/tmp")) / f"simps-convergence-{os.getpid()}.svg"
    command = [NATIVE_CLI, "--separator", ".", "--convergence", str(path)]
    for role, text in fields.items():
        command += [f"--{role}", text]
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False,
                   env={**os.environ, "LC_ALL": "C"})
    try:
        return path.read_text(encoding="utf-8")
    finally:
        path.unlink(missing_ok=True)


# The picture as the worker delivered it: the page widens its view box and
# enlarges its text to keep that legible on a narrow screen, and names it by
# its title and description; this undoes those on a copy.
SVG_AS_DELIVERED = """
const shown = document.querySelector(arguments[0]);
if (shown === null) return null;
const svg = shown.cloneNode(true);
for (const name of ["viewBox", "width", "height"]) svg.setAttribute(name, shown.dataset[name]);
for (const element of [svg, ...svg.querySelectorAll("*")]) {
  for (const name of Object.keys(element.dataset)) delete element.dataset[name];
  element.style.removeProperty("font-size");
  if (element.getAttribute("style") === "") element.removeAttribute("style");
}
// Delivered, its title and description together name it.
svg.setAttribute("aria-labelledby", `${svg.querySelector("title").id} ${svg.querySelector("desc").id}`);
svg.removeAttribute("aria-describedby");
return new XMLSerializer().serializeToString(svg);
"""


def svg_tree(text):
    """An SVG document as nested (tag, attributes, text, children): equal for
    the same document however it is serialised."""
    def walk(element):
        return (element.tag, sorted(element.attrib.items()), (element.text or "").strip(),
                [walk(child) for child in element])
    return walk(ET.fromstring(text))


def rgb_of(widget, name):
    color = widget.find(f"property[@name='{name}']/color")
    return None if color is None else "rgb(%s, %s, %s)" % tuple(color.find(k).text for k in ("red", "green", "blue"))


def described_controls():
    """name -> (class, [x, y, width, height], caption or an edit's accessible name, colour, font colour, underlined)
    from the layout description; a control without a font of its own shows the form's."""
    controls = {}
    form = ET.parse(DESCRIPTION).getroot().find("widget")
    for widget in form.findall("widget"):
        rect = widget.find("property[@name='geometry']/rect")
        geometry = [int(rect.find(k).text) for k in ("x", "y", "width", "height")]
        text = widget.find("property[@name='text']/string")
        if text is None:
            text = widget.find("property[@name='accessibleName']/string")  # an edit's name for a screen reader
        font_owner = widget if widget.find("property[@name='FontColor']") is not None else form
        underline = widget.find("property[@name='font']/font/underline")
        controls[widget.get("name")] = (widget.get("class"), geometry, None if text is None else text.text,
                                        rgb_of(widget, "Color"), rgb_of(font_owner, "FontColor"),
                                        underline is not None and underline.text == "true")
    return controls


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = browser.PageServer(PAGE_DIR)
        cls.browser = browser.Browser("en-US")
        cls.ready_ms = cls.browser.open(cls.server.url)

    @classmethod
    def tearDownClass(cls):
        cls.browser.collect_logs()
        cls.browser.quit()
        cls.server.close()

    def setUp(self):
        self.b = self.browser
        # Each test starts from a fresh page.
        self.b.open(self.server.url)

    def active_id(self):
        return self.b.js("return document.activeElement.id")

    def keys(self, *keys):
        ActionChains(self.b.driver).send_keys(*keys).perform()

    def chord(self, modifier, key):
        ActionChains(self.b.driver).key_down(modifier).send_keys(key).key_up(modifier).perform()

    def value(self, control):
        return self.b.element(control).get_attribute("value")

    def type_into(self, fields):
        """Types each text into its field, reaching it with the mouse."""
        for role, text in fields.items():
            self.b.element(FIELD[role]).click()
            self.chord(Keys.CONTROL, "a")
            self.keys(text or Keys.BACKSPACE)

    def wait_idle(self):
        self.b.wait_for("return document.getElementById('Form1').getAttribute('aria-busy') === 'false'")

    def box_text(self):
        """The message box's text once it is open, and its role."""
        self.b.wait_for("return !document.getElementById('box-shade').hidden")
        return self.b.js("return [document.getElementById('box-text').textContent,"
                         " document.getElementById('box').getAttribute('role'),"
                         " document.getElementById('box-title').textContent]")

    def test_start_shows_the_window_as_described(self):
        self.assertEqual("INTEGRALE-Simpson", self.b.driver.title)
        self.assertEqual("Edit2", self.active_id())
        controls = described_controls()
        self.assertEqual(30, len(controls))
        t = int(self.b.js("return document.getElementById('window').dataset.textHeight"))
        for name, (cls, (x, y, w, h), caption, rgb, font_rgb, underline) in controls.items():
            with self.subTest(control=name):
                element = self.b.element(name)
                box = self.b.js("const e = arguments[0], s = getComputedStyle(e); return [e.offsetLeft, e.offsetTop,"
                                " e.offsetWidth, e.offsetHeight, s.backgroundColor, e.value, e.textContent, s.color,"
                                " s.textDecorationLine]", element)
                self.assertEqual(font_rgb, box[7])
                self.assertEqual("underline" if underline else "none", box[8])
                left, top = mul_div(x, t, 16), mul_div(y, t, 16)
                right, bottom = mul_div(x + w, t, 16), mul_div(y + h, t, 16)
                self.assertEqual([left, top, right - left], box[:3])
                if cls != "TEdit":
                    self.assertEqual(bottom - top, box[3])
                    self.assertEqual(caption, box[6])
                else:
                    self.assertEqual(["", caption], [box[5], element.get_attribute("aria-label")])
                if rgb is not None:
                    self.assertEqual(rgb, box[4])
        # An edit is as high as its font's line and more: the result's font is the largest.
        self.assertGreater(self.b.element("Edit5").size["height"], self.b.element("Edit2").size["height"])

    def focus_side_of_window(self):
        """Where the focus is against the window: "in", "before", "after" or "none"."""
        return self.b.js("const w = document.getElementById('window'), e = document.activeElement;"
                         " if (w.contains(e)) return 'in'; if (e === document.body || !e) return 'none';"
                         " return w.compareDocumentPosition(e) & Node.DOCUMENT_POSITION_FOLLOWING ? 'after' : 'before'")

    def test_tab_and_shift_tab_follow_the_tab_order_and_leave_the_window(self):
        # A calculation first, so that there is something to reach after the window.
        self.type_into({"f": "1", "t": "1"})
        self.b.element("Button2").click()
        self.wait_idle()
        self.b.js("document.getElementById('Edit2').focus()")
        seen = [self.active_id()]
        for _ in TAB_ORDER[1:]:
            self.keys(Keys.TAB)
            seen.append(self.active_id())
        self.assertEqual(TAB_ORDER, seen)
        # From the last control on to what follows the window: no trap.
        self.keys(Keys.TAB)
        self.assertEqual("after", self.focus_side_of_window())
        self.chord(Keys.SHIFT, Keys.TAB)
        self.assertEqual(TAB_ORDER[-1], self.active_id())
        back = [self.active_id()]
        for _ in TAB_ORDER[1:]:
            self.chord(Keys.SHIFT, Keys.TAB)
            back.append(self.active_id())
        self.assertEqual(list(reversed(TAB_ORDER)), back)
        # And from the first one back out of the window.
        self.chord(Keys.SHIFT, Keys.TAB)
        self.assertIn(self.focus_side_of_window(), ("before", "none"))
        # The order is the elements' own: no positive tabindex anywhere.
        self.assertEqual([], self.b.js("return Array.from(document.querySelectorAll('[tabindex]'))"
                                       ".filter(e => e.tabIndex > 0).map(e => e.id)"))
        # On a button the arrows move the focus too; in a field they do not.
        self.b.js("document.getElementById('Edit2').focus()")
        self.keys(Keys.TAB)
        arrows = []
        for key in (Keys.ARROW_RIGHT, Keys.ARROW_LEFT, Keys.ARROW_DOWN, Keys.ARROW_UP, Keys.ARROW_LEFT, Keys.ARROW_RIGHT):
            self.keys(key)
            arrows.append(self.active_id())
        self.assertEqual(["Button2", "Button1", "Button2", "Button1", "Edit2", "Edit2"], arrows)

    def test_keyboard_only_calculation_writes_defaults_and_the_result(self):
        # f = 1, r = 1: 1/x on [1, 2]; to 1e-14 that is ln 2 = 0.693147180559945309...
        order = {"Edit4": "1e-14", "Edit8": "1", "Edit11": "1"}
        for control in TAB_ORDER[1:]:
            self.keys(Keys.TAB)
            if control in order:
                self.keys(order[control])
        # Back from the last field to "Calcola", the third control.
        for _ in TAB_ORDER[3:]:
            self.chord(Keys.SHIFT, Keys.TAB)
        self.assertEqual("Button2", self.active_id())
        self.keys(Keys.ENTER)
        self.b.wait_for("return document.getElementById('Edit5').value !== ''")
        self.assertEqual("0.69314718055995", self.value("Edit5"))
        self.assertTrue(self.b.element("Edit5").get_attribute("title").startswith("n = 4096, "))
        expected = {"Edit2": "1", "Edit3": "2", "Edit4": "1e-14", "Edit1": "0", "Edit6": "0", "Edit7": "0",
                    "Edit8": "1", "Edit9": "0", "Edit10": "0", "Edit11": "1", "Edit12": "0"}
        self.assertEqual(expected, {c: self.value(c) for c in expected})
        self.assertEqual("Button2", self.active_id())

    def test_eps_below_the_bound_is_written_back(self):
        self.type_into({"eps": "0", "f": "1", "t": "1"})
        self.b.element("Button2").click()
        self.b.wait_for("return document.getElementById('Edit5').value !== ''")
        self.assertEqual("1e-14", self.value("Edit4"))
        self.assertEqual("1", self.value("Edit5"))  # the integral of 1 over [1, 2]

    def test_error_box_keeps_earlier_writes_and_returns_the_focus(self):
        self.type_into({"f": "1", "t": "1"})
        self.b.element("Button2").click()
        self.b.wait_for("return document.getElementById('Edit5').value === '1'")
        # Empty eps is filled first; then "abc" in a stops the command.
        self.type_into({"eps": "", "a": "abc", "b": ""})
        self.b.element("Button2").click()
        self.assertEqual(["'abc' is not a valid floating point value.", "alertdialog", "simps"], self.box_text())
        self.assertEqual("box-ok", self.active_id())
        # Both limits get their defaults before a is read; the result stays.
        self.assertEqual(["1e-2", "abc", "2", "1"], [self.value(c) for c in ("Edit4", "Edit2", "Edit3", "Edit5")])
        self.keys(Keys.ENTER)
        self.b.wait_for("return document.getElementById('box-shade').hidden")
        self.assertEqual("Button2", self.active_id())
        # The same again, closed with Escape.
        self.keys(Keys.ENTER)
        self.assertEqual("'abc' is not a valid floating point value.", self.box_text()[0])
        self.keys(Keys.ESCAPE)
        self.b.wait_for("return document.getElementById('box-shade').hidden")
        self.assertEqual("Button2", self.active_id())

    def test_every_field_empty_fills_the_defaults_then_faults(self):
        self.b.element("Button2").click()
        self.assertEqual("Invalid floating point operation.", self.box_text()[0])
        expected = {"Edit4": "1e-2", "Edit2": "1", "Edit3": "2", "Edit5": "", **{c: "0" for c in (
            "Edit1", "Edit6", "Edit7", "Edit8", "Edit9", "Edit10", "Edit11", "Edit12")}}
        self.assertEqual(expected, {c: self.value(c) for c in expected})

    def test_a_full_field_stands_for_a_longer_text(self):
        # 10^-8190 is read as +0 (n <= -5120); in a field that holds all it
        # can (8192 characters) it may be what is left of a longer paste.
        self.assertEqual([8192] * 12, self.b.js(
            "return Array.from(document.querySelectorAll('#Form1 input'), e => e.maxLength)"))
        for text, shown in (("0." + "0" * 8188 + "1", "2"),  # 8191 characters: the integral of 1 over [0, 2]
                            ("0." + "0" * 8189 + "1", "Format result longer than 4096 characters.")):
            with self.subTest(length=len(text)):
                self.b.js("arguments[0].value = arguments[1]; arguments[2].value = '1'; arguments[3].value = '1';"
                          "arguments[4].value = ''", self.b.element("Edit2"), text, self.b.element("Edit8"),
                          self.b.element("Edit12"), self.b.element("Edit5"))
                self.b.element("Button2").click()
                self.wait_idle()
                if shown.startswith("Format"):
                    self.assertEqual(shown, self.box_text()[0])
                    self.keys(Keys.ENTER)
                else:
                    self.assertEqual(shown, self.value("Edit5"))

    def test_escape_abandons_a_long_calculation_while_the_page_keeps_running(self):
        # 1/(x + 0.0001) on [0, 1] to 1e-14 runs to 2^25 subintervals.
        self.type_into({"f": "1", "r": "1", "t": "0.0001", "a": "0", "b": "1", "eps": "1e-14"})
        self.b.js("window.ticks = 0; window.tickTimer = setInterval(() => { window.ticks += 1; }, 10);")
        self.b.element("Button2").click()
        self.b.wait_for("return /^n = \\d+/.test(document.getElementById('status').textContent) && "
                        "Number(document.getElementById('status').textContent.slice(4)) >= 65536", timeout=60)
        state = self.b.js("const f = document.getElementById('Form1'); return [f.getAttribute('aria-busy'),"
                          " getComputedStyle(document.getElementById('Edit2')).cursor, window.ticks]")
        self.assertEqual(["true", "wait"], state[:2])
        self.assertGreater(state[2], 0)
        # Meanwhile the window takes no input but the keys that move the
        # focus: a click does not move it, keys typed into a field are
        # dropped, Tab moves on.
        self.b.element("Edit3").click()
        self.assertEqual("Button2", self.active_id())
        self.b.js("document.getElementById('Edit2').focus()")
        self.keys("7", Keys.BACKSPACE, Keys.DELETE)
        self.assertEqual(["0", "Edit2"], [self.value("Edit2"), self.active_id()])
        self.keys(Keys.TAB, Keys.ARROW_RIGHT, Keys.ARROW_LEFT)
        self.assertEqual("Button1", self.active_id())
        self.assertEqual("true", self.b.js("return document.getElementById('Form1').getAttribute('aria-busy')"))
        ticks_before = self.b.js("return window.ticks")
        time.sleep(0.3)
        self.assertGreater(self.b.js("return window.ticks"), ticks_before)
        started = time.monotonic()
        self.keys(Keys.ESCAPE)
        text = self.box_text()[0]
        took = time.monotonic() - started
        print(f"Escape to the cancel box: {took * 1000:.0f} ms", file=sys.stderr)
        self.assertEqual("Calculation cancelled.", text)
        self.assertEqual("", self.value("Edit5"))
        self.keys(Keys.ENTER)
        self.wait_idle()
        self.assertEqual("Button1", self.active_id())  # where the focus was
        # The next calculation runs as before.
        self.type_into({"t": "1", "r": "", "eps": ""})
        self.b.element("Button2").click()
        self.b.wait_for("return document.getElementById('Edit5').value !== ''")
        self.assertEqual("1", self.value("Edit5"))

    def record_announcements(self):
        """From now on keeps every text the polite live region says, and every
        count the status line shows."""
        self.b.js("window.said = []; window.counts = []; if (window.recording) return; window.recording = true;"
                  " const region = document.getElementById('announce');"
                  " new MutationObserver(() => { if (region.textContent) said.push(region.textContent); })"
                  "   .observe(region, {childList: true, characterData: true, subtree: true});"
                  " const status = document.getElementById('status');"
                  " new MutationObserver(() => { if (status.textContent) counts.push(status.textContent); })"
                  "   .observe(status, {childList: true, characterData: true, subtree: true});")

    def test_each_calculation_is_announced_once(self):
        self.assertEqual(["status", "polite"], self.b.js(
            "const e = document.getElementById('announce');"
            " return [e.getAttribute('role'), e.getAttribute('aria-live')]"))
        cases = [
            # fields, what the region says first
            ({"f": "1", "r": "1", "eps": "1e-14"}, "0.69314718055995"),
            ({"f": "1", "r": "1", "eps": "1e-14"}, "0.69314718055995"),  # the same again is said again
            ({"a": "abc"}, "'abc' is not a valid floating point value."),
        ]
        for fields, first in cases:
            with self.subTest(fields=fields):
                self.record_announcements()
                self.type_into(fields)
                self.b.element("Button2").click()
                self.wait_idle()
                said = self.b.js("return window.said")
                self.assertEqual(1, len(said), said)
                self.assertEqual(first, said[0].split("\n")[0])
                # With what is known exactly, as the line under the window shows it.
                exact = self.b.js("return document.getElementById('exact').textContent")
                self.assertEqual([first] + ([exact] if exact else []), said[0].split("\n", 1))
                if not self.b.js("return document.getElementById('box-shade').hidden"):
                    self.keys(Keys.ENTER)

    def test_escape_anywhere_cancels_and_progress_is_said_now_and_then(self):
        # A short calculation puts a table under the window to click on.
        self.type_into({"f": "1", "t": "1"})
        self.b.element("Button2").click()
        self.wait_idle()
        self.record_announcements()
        # 1/(x + 0.0001) on [0, 1] to 1e-14 runs to 2^25 subintervals.
        self.type_into({"r": "1", "t": "0.0001", "a": "0", "b": "1", "eps": "1e-14"})
        self.b.element("Button2").click()
        started = time.monotonic()
        self.b.wait_for("return window.counts.length >= 4", timeout=60)
        self.b.element("table").click()
        self.assertEqual("true", self.b.js("return document.getElementById('Form1').getAttribute('aria-busy')"))
        self.assertFalse(self.b.js("return document.getElementById('window').contains(document.activeElement)"))
        time.sleep(1)
        said, counts = self.b.js("return [window.said, window.counts]")
        running = time.monotonic() - started
        self.keys(Keys.ESCAPE)
        self.assertEqual("Calculation cancelled.", self.box_text()[0])
        # The count is shown as it grows, and said at most once every 5 s.
        self.assertGreater(len(counts), len(said))
        self.assertLessEqual(len(said), 1 + running / 5, said)
        self.assertTrue(all(s.startswith("n = ") for s in said), said)
        self.keys(Keys.ENTER)
        self.wait_idle()
        self.assertEqual("Calculation cancelled.", self.b.js("return window.said")[-1].split("\n")[0])
        # Escape on the page's background, between calculations, does nothing.
        self.b.js("document.activeElement.blur()")
        self.keys(Keys.ESCAPE)
        self.assertTrue(self.b.js("return document.getElementById('box-shade').hidden"))

    def calculate_to_the_end(self, fields, message):
        """Types `fields`, calculates, closes the box with `message` if one is
        expected, and waits until the calculation has ended."""
        self.type_into(fields)
        self.b.element("Button2").click()
        if message:
            self.assertEqual(message, self.box_text()[0])
            self.keys(Keys.ENTER)
        self.wait_idle()

    def page_table(self):
        """The page's table of refinements: the header's cells and each row's."""
        return self.b.js("return Array.from(document.querySelectorAll('#table tr'),"
                         " (row) => Array.from(row.cells, (cell) => cell.textContent))")

    def picture(self):
        """The picture's title and description, and its accessible name and
        description; None without a picture."""
        if not self.b.js("return document.querySelector('#picture svg') !== null"):
            return None
        title, desc = self.b.js("const svg = document.querySelector('#picture svg');"
                                " return [svg.querySelector('title').textContent, svg.querySelector('desc').textContent]")
        node = accessibility_node(self.b, "#picture svg")
        return title, desc, [node.get(k, {}).get("value") for k in ("name", "description")]

    def test_the_picture_and_the_table_of_refinements(self):
        # One calculation after another on the same page (each gives every
        # field that differs from the defaults): each shows its own.
        cases = [
            # fields, the box's message if any
            ({"f": "1", "r": "1", "t": "1", "a": "0", "b": "2", "eps": "1e-10"}, None),
            # A pole at 1/8, a node from n = 8 on: the rows up to the error.
            ({"f": "1", "r": "1", "t": "-0.125", "a": "0", "b": "1", "eps": "1e-10"},
             "Floating point division by zero."),
            ({"f": "1", "r": "1", "t": "0", "a": "1", "b": "2", "eps": "1e-14"}, None),
        ]
        window = self.rect("window")
        for fields, message in cases:
            with self.subTest(fields=fields):
                self.calculate_to_the_end(fields, message)
                table = native_table(fields)
                self.assertGreater(len(table), 1)
                self.assertEqual(table, self.page_table())
                title, desc, name = self.picture()
                self.assertIn(f"from x = {fields['a']} to x = {fields['b']}", title)
                self.assertTrue(desc)
                # Named by its title, described by its description: neither repeats the other.
                self.assertEqual([title, desc], name)
                heading = self.b.js("return document.querySelector('#picture svg').textContent")
                self.assertIn(message[:-1] if message else self.value("Edit5"), heading)
                self.assertEqual(window, self.rect("window"))

    def test_the_convergence_picture_is_the_native_ones(self):
        # Under the integrand's picture, the same document as the native
        # simps-cli's, with its own title and description as its name.
        cases = [
            ({"f": "1", "q": "1", "r": "0", "t": "1", "a": "0", "b": "2", "eps": "1e-12"}, None),
            ({"f": "1", "q": "0", "r": "1", "t": "-0.125", "a": "0", "b": "1", "eps": "1e-10"},
             "Floating point division by zero."),
        ]
        for fields, message in cases:
            with self.subTest(fields=fields):
                self.calculate_to_the_end(fields, message)
                page = self.b.js(SVG_AS_DELIVERED, "#convergence svg")
                self.assertIsNotNone(page)
                self.assertEqual(svg_tree(native_convergence(fields)), svg_tree(page))
                self.assertTrue(self.b.js("const pictures = document.querySelectorAll('#refinement .picture');"
                                          " return pictures.length === 2 && pictures[1].id === 'convergence'"),
                                "under the integrand's picture")
                title, desc = self.b.js("const svg = document.querySelector('#convergence svg');"
                                        " return [svg.querySelector('title').textContent,"
                                        " svg.querySelector('desc').textContent]")
                self.assertTrue(title.startswith("How the composite Simpson rule converged"), title)
                # Named by its title, described by its description.
                node = accessibility_node(self.b, "#convergence svg")
                self.assertEqual([title, desc], [node.get(k, {}).get("value") for k in ("name", "description")])
                self.assertEqual(message is not None, "No true error is drawn." in desc)

    def exact_lines(self):
        text = self.b.js("return document.getElementById('exact').textContent")
        return text.split("\n") if text else []

    def rect(self, element_id):
        return self.b.js("const r = document.getElementById(arguments[0]).getBoundingClientRect();"
                         " return [r.left, r.top, r.width, r.height]", element_id)

    def test_the_line_under_the_window_tells_the_integral_and_the_true_error(self):
        with decimal.localcontext() as context:
            context.prec = 60
            # 1 / ((x - 314368)^2 + 1) over [0, 2^20]: a peak that the nodes of
            # n = 4 and n = 8 miss; arctan(x - 314368) from 0 to 2^20.
            peak = arctan_of_large(2**20 - 314368) + arctan_of_large(314368)
            cases = [
                # fields, result, the line's lines (the last one's start and end where it says why)
                ({"f": "1", "r": "1", "eps": "1e-14"}, "0.69314718055995",
                 ["Exact value: " + general(LN2, 30),
                  "True error: " + general(Decimal("0.69314718055995") - LN2, 15)]),
                ({"f": "1", "q": "1", "r": "-628736", "t": "98827239425", "a": "0", "b": "1048576"}, "0",
                 ["Exact value: " + general(peak, 30),
                  "True error: " + general(-peak, 15) + " (more than eps)",
                  ("Why: the Simpson values for n = 4 and n = 8 differed by less than eps, but",
                   "; F/G has a pole at x = 314368 \u00b1 1i, 1 from [a, b], closer than the last step h = 131072.")]),
            ]
        window = self.rect("window")
        for fields, result, lines in cases:
            with self.subTest(fields=fields):
                self.b.open(self.server.url)
                self.assertEqual([], self.exact_lines())
                self.type_into(fields)
                self.b.element("Button2").click()
                self.b.wait_for("return document.getElementById('Edit5').value !== ''")
                self.assertEqual(result, self.value("Edit5"))
                got = self.exact_lines()
                self.assertEqual(len(lines), len(got), got)
                for want, line in zip(lines, got):
                    if isinstance(want, tuple):
                        self.assertTrue(line.startswith(want[0]) and line.endswith(want[1]), line)
                    else:
                        self.assertEqual(want, line)
                # The result field's tooltip says how the result was got, then the same.
                tooltip = self.b.element("Edit5").get_attribute("title").split("\n")
                self.assertRegex(tooltip[0], r"^n = 8|^n = 4096, ")
                self.assertEqual(got, tooltip[1:])
                # Under the window, which it leaves where it was; a screen reader hears it.
                self.assertEqual(window, self.rect("window"))
                line = self.rect("exact")
                self.assertGreaterEqual(line[1], window[1] + window[3])
                self.assertEqual(window[0], line[0])
                # The calculation's announcement says it with the result.
                self.assertEqual(result + "\n" + "\n".join(got),
                                 self.b.js("return document.getElementById('announce').textContent"))

    def test_a_divergent_integral_is_named_while_the_calculation_runs(self):
        # 1/x over [-1, 2]: no node meets the pole at 0, so the refinement
        # would run to its bound; the line names the pole at once.
        self.type_into({"f": "1", "r": "1", "a": "-1", "b": "2", "eps": "1e-14"})
        self.b.element("Button2").click()
        said = "The integral diverges: G has a root in [a, b] at x = 0 (multiplicity 1)."
        self.b.wait_for("return document.getElementById('exact').textContent !== ''", timeout=60)
        self.assertEqual([said], self.exact_lines())
        self.assertEqual(said, self.b.element("Edit5").get_attribute("title"))
        self.b.wait_for("return Number(document.getElementById('status').textContent.slice(4)) >= 65536", timeout=60)
        self.assertEqual("true", self.b.js("return document.getElementById('Form1').getAttribute('aria-busy')"))
        self.keys(Keys.ESCAPE)
        self.assertEqual("Calculation cancelled.", self.box_text()[0])
        self.assertEqual([said], self.exact_lines())
        self.keys(Keys.ENTER)
        self.wait_idle()
        self.assertEqual([said], self.exact_lines())
        # The rows it reached stay, those of the same calculation natively;
        # the picture says it was cancelled.
        rows = self.page_table()
        self.assertGreaterEqual(int(rows[-1][0]), 32768)
        self.assertEqual(native_table({"f": "1", "r": "1", "a": "-1", "b": "2", "eps": "1e-14"}, len(rows) - 1), rows)
        self.b.wait_for("const svg = document.querySelector('#picture svg');"
                        " return svg !== null && svg.textContent.includes('Calculation cancelled')")
        self.assertIsNotNone(self.picture())

    def test_an_error_keeps_the_integral_beside_its_box(self):
        # 1e4000 / 1e-4000 overflows at the first node; the integral, 1e8000
        # to within the two readings' roundings (2^-64 each), exists.
        self.type_into({"f": "1e4000", "t": "1e-4000"})
        self.b.element("Button2").click()
        self.assertEqual("Floating point overflow.", self.box_text()[0])
        lines = self.exact_lines()
        self.assertEqual(1, len(lines), lines)
        match = re.fullmatch(r"Exact value: (\d\.\d{29}E\d+)", lines[0])
        self.assertIsNotNone(match, lines[0])
        with decimal.localcontext() as context:
            context.prec = 60
            self.assertLess(abs(Decimal(match.group(1)) / Decimal("1e8000") - 1), Decimal(2) ** -62)
        self.assertEqual(lines[0], self.b.element("Edit5").get_attribute("title"))
        self.assertEqual("", self.value("Edit5"))
        self.keys(Keys.ENTER)
        self.wait_idle()
        self.assertEqual(lines, self.exact_lines())
        # Inputs that cannot be read leave nothing to know: the line empties.
        self.type_into({"a": "abc"})
        self.b.element("Button2").click()
        self.assertEqual("'abc' is not a valid floating point value.", self.box_text()[0])
        self.assertEqual([], self.exact_lines())
        self.assertEqual([], self.page_table())
        self.assertIsNone(self.picture())

    def test_esci_ends_and_the_page_starts_again(self):
        self.b.js("window.pageErrors = []; window.addEventListener('error', (e) => pageErrors.push(e.message));")
        self.type_into({"a": "5", "f": "1", "t": "1"})
        self.b.element("Button2").click()
        self.wait_idle()
        self.b.element("Edit2").click()
        self.keys(Keys.TAB, Keys.ENTER)  # on "ESCI"
        self.b.wait_for("return !document.getElementById('ended').hidden")
        self.assertTrue(self.b.js("return document.getElementById('window').hidden"))
        self.assertIn("Simps has ended.", self.b.element("ended").text)
        self.assertEqual("start-again", self.active_id())
        # Gone from sight and from every input: not displayed, inert, and its
        # buttons pressed by a script do nothing and throw nothing.
        self.assertFalse(self.b.element("copy-link").is_displayed())
        self.assertEqual(["none", True, [0, 0]], self.b.js(
            "const w = document.getElementById('window'); const r = w.getBoundingClientRect();"
            " return [getComputedStyle(w).display, w.inert, [r.width, r.height]]"))
        self.b.js("document.getElementById('Button2').click(); document.getElementById('Button1').click()")
        self.assertEqual([[], "start-again", "false"], self.b.js(
            "return [window.pageErrors, document.activeElement.id,"
            " document.getElementById('Form1').getAttribute('aria-busy')]"))
        self.keys(Keys.ENTER)
        self.wait_idle()
        self.assertEqual("Edit2", self.active_id())
        self.assertEqual("", self.value("Edit2"))
        self.assertFalse(self.b.js("return document.getElementById('window').inert"))
        # The window started again calculates: the integral of 1 over [1, 2].
        self.type_into({"f": "1", "t": "1"})
        self.b.element("Button2").click()
        self.b.wait_for("return document.getElementById('Edit5').value !== ''")
        self.assertEqual("1", self.value("Edit5"))
        self.assertEqual([], self.b.js("return window.pageErrors"))

    def test_esci_ends_a_long_calculation_too(self):
        self.type_into({"f": "1", "r": "1", "t": "0.0001", "a": "0", "b": "1", "eps": "1e-14"})
        self.b.element("Button2").click()
        self.b.wait_for("return document.getElementById('status').textContent !== ''", timeout=60)
        self.keys(Keys.ARROW_LEFT)  # from "Calcola" to "ESCI", while the calculation runs
        self.assertEqual("Button1", self.active_id())
        self.keys(Keys.ENTER)
        self.b.wait_for("return !document.getElementById('ended').hidden")
        self.assertEqual([True, "false"], self.b.js(
            "return [document.getElementById('box-shade').hidden,"
            " document.getElementById('Form1').getAttribute('aria-busy')]"))

    def test_zz_no_console_error_and_no_foreign_request(self):
        self.b.collect_logs()
        self.assertEqual([], browser.console_errors(self.b.console))
        self.assertEqual([], browser.foreign_requests(self.b.requested_urls, self.server.origin))
        self.assertTrue(all(r.startswith(browser.PAGE_PATH) for r in self.server.requests), self.server.requests)
        print(f"page usable {self.ready_ms:.0f} ms after the navigation started", file=sys.stderr)


def expected_descriptions(separator):
    """control -> what a screen reader says its field takes, under `separator`."""
    words = {".": "a decimal point", ",": "a decimal comma"}[separator]
    number = f"A number with {words}, such as 2{separator}5 or 1E-3; empty means "
    defaults = {"eps": "1e-2; below 1e-14 it becomes 1e-14", "a": "1", "b": "2"}
    texts = {control: number + defaults.get(role, "0") + "." for role, control in FIELD.items() if role != "result"}
    texts[FIELD["result"]] = f"The integral, rounded to a multiple of eps, with {words}; written by Calcola."
    return texts


def accessibility_node(b, selector):
    """What the browser gives assistive technologies for the element `selector` finds."""
    root = b.driver.execute_cdp_cmd("DOM.getDocument", {})["root"]["nodeId"]
    node = b.driver.execute_cdp_cmd("DOM.querySelector", {"nodeId": root, "selector": selector})["nodeId"]
    ax = b.driver.execute_cdp_cmd("Accessibility.getPartialAXTree", {"nodeId": node, "fetchRelatives": False})
    return ax["nodes"][0]


def accessible_name_and_description(b, control):
    found = accessibility_node(b, "#" + control)
    return [found.get(k, {}).get("value") for k in ("name", "description")]


class LocaleTest(unittest.TestCase):
    """The browser's language gives the separator, as the core accepts it, and
    with it the words that describe each field to a screen reader."""

    def check_fields_described(self, b, language, separator):
        names = {name: caption for name, (cls, _, caption, *_) in described_controls().items() if cls == "TEdit"}
        self.assertEqual(sorted(FIELD.values()), sorted(names))
        for control, description in expected_descriptions(separator).items():
            with self.subTest(language=language, control=control):
                self.assertEqual([names[control], description], accessible_name_and_description(b, control))

    def calculate(self, b, fields):
        """The result or the message box's text, and the line under the window."""
        for role, text in fields.items():
            b.js("arguments[0].value = arguments[1]", b.element(FIELD[role]), text)
        b.element("Button2").click()
        b.wait_for("return document.getElementById('Form1').getAttribute('aria-busy') === 'false'")
        exact = b.js("return document.getElementById('exact').textContent")
        if b.js("return document.getElementById('box-shade').hidden"):
            return b.element("Edit5").get_attribute("value"), exact
        text = b.element("box-text").text
        ActionChains(b.driver).send_keys(Keys.ENTER).perform()
        return text, exact

    def test_languages(self):
        cases = [
            # language, its separator as the core takes it, typed, shown, the line under the window
            ("de-DE", ",", "1,5", "1,5", "Exact value: 1,5\nTrue error: 0"),
            ("de-DE", ",", "1.5", "'1.5' is not a valid floating point value.", ""),
            ("en-US", ".", "1,5", "'1,5' is not a valid floating point value.", ""),
            # Arabic writes U+066B, which is no byte of its own: "." then.
            ("ar-EG", ".", "1.5", "1.5", "Exact value: 1.5\nTrue error: 0"),
        ]
        server = browser.PageServer(PAGE_DIR)
        try:
            for language in dict.fromkeys(c[0] for c in cases):
                b = browser.Browser(language)
                try:
                    b.open(server.url)
                    for _, separator, typed, shown, exact in (c for c in cases if c[0] == language):
                        with self.subTest(language=language, typed=typed):
                            self.assertEqual(separator, b.js("return document.getElementById('window').dataset.separator"))
                            # The integral of f over [1, 2] is f.
                            self.assertEqual((shown, exact), self.calculate(b, {"f": typed, "t": "1"}))
                    self.check_fields_described(b, language, next(c[1] for c in cases if c[0] == language))
                    b.collect_logs()
                    self.assertEqual([], browser.console_errors(b.console))
                finally:
                    b.quit()
        finally:
            server.close()


def rgb(css):
    """"rgb(r, g, b)" or "rgba(r, g, b, a)" as (r, g, b, a)."""
    parts = [float(x) for x in re.findall(r"[\d.]+", css)]
    return tuple(parts[:3]) + ((parts[3],) if len(parts) > 3 else (1.0,))


def contrast(a, b):
    """The contrast ratio of two colours (r, g, b, ...)."""
    def luminance(c):
        def linear(v):
            v /= 255
            return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
        return 0.2126 * linear(c[0]) + 0.7152 * linear(c[1]) + 0.0722 * linear(c[2])
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


# The first background colour that is not transparent, from the element up.
BACKGROUND_JS = """
    let e = arguments[0];
    while (e) { const c = getComputedStyle(e).backgroundColor;
                if (c !== 'rgba(0, 0, 0, 0)' && c !== 'transparent') return c; e = e.parentElement; }
    return 'rgb(255, 255, 255)';"""


class PageStructureTest(browser.ServedPageTest):
    """The page around the window, for a screen reader, a keyboard, a dark
    screen, paper and a reader who needs more contrast."""

    def setUp(self):
        self.b.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "", "features": []})
        self.b.open(self.server.url)

    def calculate(self, fields):
        for control, text in fields.items():
            self.b.js("arguments[0].value = arguments[1]", self.b.element(control), text)
        self.b.element("Button2").click()
        self.b.wait_for("return document.getElementById('Form1').getAttribute('aria-busy') === 'false'")

    def test_headings_landmarks_languages_and_captions(self):
        self.calculate({"Edit8": "1", "Edit11": "1"})
        found = self.b.js("""
            const text = (e) => e ? e.textContent.trim() : null;
            return {lang: document.documentElement.lang,
                    h1: text(document.querySelector('h1')),
                    h2: Array.from(document.querySelectorAll('h2'), text),
                    main: document.querySelectorAll('main').length,
                    windowLang: Array.from(document.querySelectorAll('#Form1 label, #Form1 button, h1'),
                                           (e) => e.lang),
                    caption: text(document.querySelector('#table caption')),
                    labelled: Array.from(document.querySelectorAll('#Form1 input'),
                                         (e) => e.labels.length > 0)};""")
        self.assertEqual("en", found["lang"])
        self.assertEqual("INTEGRALE-Simpson", found["h1"])
        self.assertEqual(["What is known exactly", "The integrand's picture", "The convergence picture",
                          "The table of refinements"], found["h2"])
        self.assertEqual(1, found["main"])
        self.assertEqual({"it"}, set(found["windowLang"]))
        self.assertTrue(found["caption"].startswith("For each count n of subintervals"))
        # A caption beside a field is its label: a click on it focuses the field.
        self.assertTrue(all(found["labelled"]))
        for label, field in (("Label5", "Edit2"), ("Label12", "Edit8"), ("Label3", "Edit5")):
            with self.subTest(label=label):
                self.b.element(label).click()
                self.assertEqual(field, self.b.js("return document.activeElement.id"))
        # Landmarks as a screen reader meets them.
        roles = {accessibility_node(self.b, selector)["role"]["value"]
                 for selector in ("main", "#window", "#picture", "#convergence",
                                  "section[aria-labelledby='table-title']")}
        self.assertEqual({"main", "region"}, roles)

    def test_the_message_box_is_modal_for_the_whole_page(self):
        self.calculate({"Edit2": "abc"})
        self.b.wait_for("return !document.getElementById('box-shade').hidden")
        inert = "return Array.from(document.body.children).filter((e) => e.tagName !== 'SCRIPT' && e.id !== 'box-shade').map((e) => e.inert)"
        self.assertEqual({True}, set(self.b.js(inert)))
        self.assertEqual("true", self.b.element("box").get_attribute("aria-modal"))
        ActionChains(self.b.driver).send_keys(Keys.ENTER).perform()
        self.b.wait_for("return document.getElementById('box-shade').hidden")
        self.assertEqual({False}, set(self.b.js(inert)))

    def test_every_control_shows_its_focus(self):
        self.calculate({"Edit8": "1", "Edit11": "1"})
        self.b.js("document.getElementById('Edit2').focus()")
        for control in TAB_ORDER + ["copy-link"]:
            with self.subTest(control=control):
                if control != "Edit2":
                    ActionChains(self.b.driver).send_keys(Keys.TAB).perform()
                element = self.b.element(control)
                self.assertEqual(control, self.b.js("return document.activeElement.id"))
                style, width, colour, offset = self.b.js(
                    "const s = getComputedStyle(arguments[0]);"
                    " return [s.outlineStyle, parseFloat(s.outlineWidth), s.outlineColor, parseFloat(s.outlineOffset)]",
                    element)
                self.assertEqual("solid", style)
                self.assertGreaterEqual(width, 2)
                # Drawn outside the control, against what is around it; inside, against the control.
                around = element if offset < 0 else self.b.js("return arguments[0].parentElement", element)
                self.assertGreaterEqual(contrast(rgb(colour), rgb(self.b.js(BACKGROUND_JS, around))), 3)

    def control_contrasts(self):
        """Each caption's and field's contrast of text to background."""
        out = {}
        for name in described_controls():
            element = self.b.element(name)
            colour = self.b.js("return getComputedStyle(arguments[0]).color", element)
            out[name] = contrast(rgb(colour), rgb(self.b.js(BACKGROUND_JS, element)))
        return out

    def test_more_contrast_where_asked_and_the_specified_colours_otherwise(self):
        specified = self.control_contrasts()
        # The specified red on silver of "INTEGRALE=" is faint.
        self.assertLess(specified["Label3"], 3)
        self.b.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": "prefers-contrast", "value": "more"}]})
        more = self.control_contrasts()
        self.assertEqual([], [(n, round(c, 2)) for n, c in more.items() if c < 4.5])
        # What was strong enough stays as it was.
        for name, ratio in specified.items():
            if ratio >= 4.6:
                self.assertAlmostEqual(ratio, more[name], places=3)
        # Forced colours: the system's colours, which the browser chooses.
        self.b.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": "forced-colors", "value": "active"}]})
        self.assertTrue(self.b.js("return matchMedia('(forced-colors: active)').matches"))
        forced = self.control_contrasts()
        self.assertEqual([], [(n, round(c, 2)) for n, c in forced.items() if c < 4.5])

    def test_dark_scheme_and_paper(self):
        self.calculate({"Edit8": "1", "Edit11": "1"})
        look = ("return [getComputedStyle(document.body).backgroundColor,"
                " getComputedStyle(document.getElementById('Form1')).backgroundColor,"
                " getComputedStyle(document.getElementById('Label3')).color]")
        light = self.b.js(look)
        self.b.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {
            "features": [{"name": "prefers-color-scheme", "value": "dark"}]})
        dark = self.b.js(look)
        self.assertNotEqual(light[0], dark[0])
        self.assertLess(sum(rgb(dark[0])[:3]), 3 * 64)
        self.assertEqual(light[1:], dark[1:])  # the window keeps its colours
        # The table's text stands out from the dark page.
        cell = self.b.driver.find_element(By.CSS_SELECTOR, "#table td")
        self.assertGreaterEqual(contrast(rgb(self.b.js("return getComputedStyle(arguments[0]).color", cell)),
                                         rgb(self.b.js(BACKGROUND_JS, cell))), 4.5)
        self.b.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"media": "print", "features": []})
        shown = self.b.js("return Object.fromEntries(Array.from(arguments[0], (id) =>"
                          " [id, getComputedStyle(document.getElementById(id)).display !== 'none'"
                          "     && document.getElementById(id).getBoundingClientRect().width > 0]))",
                          ["Edit2", "Edit5", "Edit8", "exact", "picture", "convergence", "table", "Button1", "Button2",
                           "copy-link"])
        self.assertEqual({"Edit2": True, "Edit5": True, "Edit8": True, "exact": True, "picture": True,
                          "convergence": True, "table": True,
                          "Button1": False, "Button2": False, "copy-link": False}, shown)


class AddressTest(browser.ServedPageTest):
    """The problem in the page's address: opened, it is calculated; each
    calculation is an entry of the history; the link can be copied."""

    def fields(self):
        return {role: self.b.element(control).get_attribute("value") for role, control in FIELD.items()}

    def settled(self):
        """The fields, once the calculation has ended (its box closed)."""
        self.b.wait_for("return document.getElementById('Form1').getAttribute('aria-busy') === 'false'"
                        " && (document.getElementById('Edit5').value !== ''"
                        "     || !document.getElementById('box-shade').hidden)")
        return self.fields()

    def calculate(self, texts):
        for role, text in texts.items():
            self.b.js("arguments[0].value = arguments[1]", self.b.element(FIELD[role]), text)
        self.b.element("Button2").click()
        return self.settled()

    def test_an_address_opens_its_problem(self):
        cases = [
            # fragment, the fields it gives (the rest empty before "Calcola"), the result or the box's text
            ("#f=1&r=1&eps=1e-14", {"f": "1", "r": "1", "eps": "1e-14"}, "0.69314718055995"),
            ("#c=&d=&e=&f=1&p=&q=&r=&t=1&a=0&b=3&eps=", {"f": "1", "t": "1", "a": "0", "b": "3"}, "3"),
            # Percent-encoded texts come back as they were; names it does not know are left alone.
            ("#f=1%26x&t=1&zz=5", {"f": "1&x", "t": "1"}, "'1&x' is not a valid floating point value."),
            ("#f=2&t=1&eps=1e%2D3", {"f": "2", "t": "1", "eps": "1e-3"}, "2"),
        ]
        for fragment, given, shown in cases:
            with self.subTest(fragment=fragment):
                self.b.driver.get("about:blank")  # a page of its own, not a move within this one
                self.b.open(self.server.url + fragment)
                self.b.wait_for("return document.getElementById('Form1').getAttribute('aria-busy') === 'false'"
                                " && (document.getElementById('Edit5').value !== ''"
                                "     || !document.getElementById('box-shade').hidden)")
                box_open = not self.b.js("return document.getElementById('box-shade').hidden")
                if box_open:
                    self.assertEqual(shown, self.b.element("box-text").text)
                    ActionChains(self.b.driver).send_keys(Keys.ENTER).perform()
                else:
                    self.assertEqual(shown, self.b.element("Edit5").get_attribute("value"))
                # The address names every field now, as they were when "Calcola" read them.
                order = ["c", "d", "e", "f", "p", "q", "r", "t", "a", "b", "eps"]
                self.assertEqual("#" + "&".join(f"{k}={urllib.parse.quote(given.get(k, ''), safe='')}" for k in order),
                                 self.b.js("return location.hash"))
        # An address that names no field leaves the page as it opens.
        self.b.driver.get("about:blank")
        self.b.open(self.server.url + "#nothing")
        self.assertEqual("", self.b.element("Edit5").get_attribute("value"))
        self.assertEqual("false", self.b.js("return document.getElementById('Form1').getAttribute('aria-busy')"))

    def test_back_forward_and_reload_go_through_the_calculations(self):
        self.b.open(self.server.url)
        first = self.calculate({"f": "1", "t": "1"})
        second = self.calculate({"f": "5", "t": "1"})
        third = self.calculate({"f": "1", "r": "1", "t": ""})
        self.assertEqual(["1", "5", "0.69"], [first["result"], second["result"], third["result"]])
        for step, want in (("back", second), ("back", first), ("forward", second)):
            with self.subTest(step=step):
                self.b.js(f"document.getElementById('Edit5').value = ''; history.{step}()")
                self.assertEqual(want, self.settled())
        self.b.driver.refresh()
        self.b.wait_for("return window.simpsReadyAt")
        self.assertEqual(second, self.settled())
        # Back to the page before any calculation: its address names no field.
        self.b.js("history.go(-2)")
        self.b.wait_for("return location.hash === ''")

    def test_copy_link(self):
        self.b.driver.execute_cdp_cmd("Browser.grantPermissions", {
            "origin": self.server.origin, "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        self.b.open(self.server.url)
        self.assertFalse(self.b.element("copy-link").is_displayed())
        self.calculate({"f": "1", "t": "1", "a": "0"})
        self.b.element("copy-link").click()
        self.b.wait_for("return document.getElementById('copied').textContent !== ''")
        self.assertEqual("Copied.", self.b.element("copied").text)
        copied = self.b.driver.execute_async_script(
            "const done = arguments[0]; navigator.clipboard.readText().then(done, (e) => done(String(e)))")
        self.assertEqual(self.b.js("return location.href"), copied)
        self.assertTrue(copied.endswith("#c=&d=&e=&f=1&p=&q=&r=&t=1&a=0&b=&eps="), copied)
        # Next to the line of what is known exactly.
        line = self.b.js("return document.getElementById('exact').getBoundingClientRect().bottom")
        button = self.b.js("return document.getElementById('copy-link').getBoundingClientRect().top")
        self.assertLess(abs(button - line), 40)


class ScreenTest(browser.ServedPageTest):
    """The page on screens from a small phone's to a wide monitor's: the
    window scaled as a whole to the width, what is under it as wide, nothing
    to scroll sideways, the picture's text legible, no page taller than it
    needs."""

    # width, height, what the window's scale is to be
    SCREENS = [(320, 640, "smaller"), (390, 844, "smaller"), (1280, 800, "same"), (1920, 1080, "larger")]
    # 1/x over [1, 2] to 1e-14: the table's widest numbers.
    FIELDS = {"Edit8": "1", "Edit11": "1", "Edit4": "1e-14"}

    def measure(self):
        return self.b.js("""
            const page = document.documentElement, rect = (id) => document.getElementById(id).getBoundingClientRect();
            const w = rect('window');
            let smallest = null;
            for (const where of ['picture', 'convergence']) {
              const svg = document.querySelector(`#${where} svg`);
              if (!svg) continue;
              const perUnit = svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
              for (const t of svg.querySelectorAll('text')) {
                if (getComputedStyle(t).display === 'none') continue;
                const px = parseFloat(getComputedStyle(t).fontSize) * perUnit;
                smallest = smallest === null ? px : Math.min(smallest, px);
              }
              smallest = Math.min(smallest, parseFloat(getComputedStyle(document.getElementById(`${where}-heading`)).fontSize));
            }
            const inside = ['window', 'exact', 'refinement', 'table', 'picture', 'convergence'].filter((id) => {
              const r = rect(id); return r.width > 0 && (r.left < -0.5 || r.right > page.clientWidth + 0.5); });
            return {scrollWidth: page.scrollWidth, clientWidth: page.clientWidth, scrollHeight: page.scrollHeight,
                    clientHeight: page.clientHeight, window: [w.left, w.top, w.width, w.height],
                    outside: inside, smallestText: smallest,
                    tableOverflow: document.getElementById('refinement').scrollWidth - document.getElementById('refinement').clientWidth,
                    exactWidth: rect('exact').width, refinementWidth: rect('refinement').width};""")

    def small_crowded_targets(self):
        """The targets for a finger or a pointer (a field with its captions,
        a button) smaller than 24 x 24 CSS px whose 24-px circle around its
        centre meets another target or another such circle."""
        targets = self.b.js("""
            const box = (e) => e.getBoundingClientRect();
            return Array.from(document.querySelectorAll('#Form1 input, #Form1 button, #copy-link'), (e) => {
              const rects = [e, ...(e.labels || [])].map(box);
              return [e.id, Math.min(...rects.map((r) => r.left)), Math.min(...rects.map((r) => r.top)),
                      Math.max(...rects.map((r) => r.right)), Math.max(...rects.map((r) => r.bottom))];
            });""")
        def centre(t):
            return ((t[1] + t[3]) / 2, (t[2] + t[4]) / 2)

        def small(t):
            return t[3] - t[1] < 24 or t[4] - t[2] < 24
        crowded = []
        for t in filter(small, targets):
            x, y = centre(t)
            for other in targets:
                if other is t:
                    continue
                nx, ny = min(max(x, other[1]), other[3]), min(max(y, other[2]), other[4])
                ox, oy = centre(other)
                if (nx - x) ** 2 + (ny - y) ** 2 < 12 ** 2 or (small(other) and (ox - x) ** 2 + (oy - y) ** 2 < 24 ** 2):
                    crowded.append((t[0], other[0]))
        return crowded

    def test_every_screen(self):
        for width, height, scale in self.SCREENS:
            with self.subTest(width=width, height=height):
                self.b.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                    "width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 600})
                self.b.open(self.server.url)
                before = self.measure()
                # A window that fits leaves the page no higher than the screen.
                self.assertEqual(before["clientHeight"], before["scrollHeight"])
                for control, text in self.FIELDS.items():
                    self.b.js("arguments[0].value = arguments[1]", self.b.element(control), text)
                self.b.element("Button2").click()
                self.b.wait_for("return document.getElementById('Form1').getAttribute('aria-busy') === 'false'")
                self.assertEqual("0.69314718055995", self.b.element("Edit5").get_attribute("value"))
                m = self.measure()
                self.assertLessEqual(m["scrollWidth"], m["clientWidth"], m)
                self.assertEqual([], m["outside"])
                self.assertLessEqual(m["tableOverflow"], 0)
                self.assertGreaterEqual(m["smallestText"], 12)
                # The whole window, in its own proportions; what is under it as wide.
                left, top, w, h = m["window"]
                self.assertAlmostEqual(640 / 522, w / h, places=2)
                self.assertAlmostEqual(w, m["exactWidth"], delta=0.5)
                self.assertAlmostEqual(w, m["refinementWidth"], delta=0.5)
                self.assertEqual({"smaller": -1, "same": 0, "larger": 1}[scale], (w > 640.5) - (w < 639.5))
                if scale != "smaller":
                    self.assertEqual([], self.small_crowded_targets())
                # The page's own button is a finger's target.
                size = self.b.js("const r = document.getElementById('copy-link').getBoundingClientRect();"
                                 " return [r.width, r.height]")
                self.assertGreaterEqual(min(size), 24)
                # Every field asks a touch screen for a number's keys.
                self.assertEqual(["decimal"] * 12, self.b.js(
                    "return Array.from(document.querySelectorAll('#Form1 input'), e => e.inputMode)"))
        self.b.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


# What a browser that installs the page takes beside it.
APP_FILES = ["icon-192.png", "icon-512.png", "manifest.webmanifest", "service-worker.js"]


class AppTest(unittest.TestCase):
    """Served over HTTP the page is an app: installable, and working offline
    after one visit."""

    def ready_worker(self, b):
        """Waits until the service worker controls the page and keeps the page."""
        b.driver.set_script_timeout(30)
        return b.driver.execute_async_script("""
            const done = arguments[0];
            navigator.serviceWorker.ready
              .then(() => new Promise((resolve) => {
                 const check = () => navigator.serviceWorker.controller ? resolve() : setTimeout(check, 20);
                 check(); }))
              .then(() => caches.match(location.href.replace(/#.*/, '')))
              .then((kept) => done(kept !== undefined), (e) => done(String(e)));""")

    def test_installable(self):
        server = browser.PageServer(PAGE_DIR)
        b = browser.Browser("en-US")
        try:
            b.open(server.url)
            self.assertTrue(self.ready_worker(b))
            errors = b.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})
            self.assertEqual([], errors.get("installabilityErrors"))
            manifest = b.driver.execute_cdp_cmd("Page.getAppManifest", {})
            self.assertEqual([], manifest.get("errors"))
            data = json.loads(manifest["data"])
            self.assertEqual(["Simps: INTEGRALE-Simpson", "standalone", "#008080", "#000080"],
                             [data["name"], data["display"], data["background_color"], data["theme_color"]])
            for icon in data["icons"]:
                png = (pathlib.Path(PAGE_DIR) / icon["src"]).read_bytes()
                width, height = int.from_bytes(png[16:20], "big"), int.from_bytes(png[20:24], "big")
                self.assertEqual(icon["sizes"], f"{width}x{height}")
            b.collect_logs()
            self.assertEqual([], browser.console_errors(b.console))
        finally:
            b.quit()
            server.close()

    def test_offline_after_one_visit(self):
        server = browser.PageServer(PAGE_DIR)
        b = browser.Browser("en-US")
        try:
            b.open(server.url)
            self.assertTrue(self.ready_worker(b))
            server.close()
            server = None
            # The server is gone: the page, a problem in its address, reloads and calculates.
            b.open(b.js("return location.href.replace(/#.*/, '')") + "#f=1&t=1&a=0&b=3")
            b.wait_for("return document.getElementById('Edit5').value !== ''")
            self.assertEqual("3", b.element("Edit5").get_attribute("value"))
            b.driver.refresh()
            b.wait_for("return window.simpsReadyAt && document.getElementById('Edit5').value !== ''")
            self.assertEqual("3", b.element("Edit5").get_attribute("value"))
        finally:
            b.quit()
            if server is not None:
                server.close()


class FromDiskTest(unittest.TestCase):
    """The page is one file that works opened from disk, alone, and no larger
    than a phone can load at once."""

    def test_sizes(self):
        files = sorted(p.name for p in pathlib.Path(PAGE_DIR).iterdir())
        self.assertEqual(sorted(["index.html"] + APP_FILES), files)
        sizes = {name: (pathlib.Path(PAGE_DIR) / name).stat().st_size for name in files}
        print(f"page {sizes['index.html']} bytes, with the app's files {sum(sizes.values())}", file=sys.stderr)
        self.assertLessEqual(sizes["index.html"], 400_000)
        self.assertLessEqual(sum(sizes.values()), 450_000)

    def test_calculates_from_a_file_url(self):
        alone = pathlib.Path(tempfile.mkdtemp(prefix="simps-page-"))
        shutil.copy(pathlib.Path(PAGE_DIR) / "index.html", alone / "index.html")
        b = browser.Browser("en-US")
        try:
            b.open((alone / "index.html").resolve().as_uri())
            b.js("arguments[0].value = '1'; arguments[1].value = '1'", b.element("Edit8"), b.element("Edit11"))
            b.element("Button2").click()
            b.wait_for("return document.getElementById('Edit5').value !== ''")
            self.assertEqual("0.69", b.element("Edit5").get_attribute("value"))  # ln 2 to 1e-2
            b.collect_logs()
            self.assertEqual([], browser.console_errors(b.console))
            self.assertEqual([], [u for u in b.requested_urls if not u.startswith(("file:", "data:", "blob:", "chrome:"))])
        finally:
            b.quit()
            shutil.rmtree(alone, ignore_errors=True)


if __name__ == "__main__":
    PAGE_DIR, DESCRIPTION, NATIVE_CLI = sys.argv[1], sys.argv[2], sys.argv[3]
    browser.ServedPageTest.page_dir = PAGE_DIR
    browser.require_native_cli(NATIVE_CLI)
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[4:])
