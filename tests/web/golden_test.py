#!/usr/bin/env python3
# Copyright (c) 2026 The Simps developers. MIT license.
"""The golden problems typed into the web page, keyboard only, as a user would:
every field reached with Tab (which selects its text), its text typed over it
(or deleted) unless the field shows it already, "Calcola" pressed with Enter;
then the result and its tooltip, or the message box's text, must be the texts
stored beside the problems (written by simps-cli's x86-64 build: the result,
the last subinterval count and the last difference, which the tooltip's first
line tells). The line under the window, what is known exactly, must say what
a native simps-cli --exact says of the same problems (the exact value's code
on a 32-bit target against a 64-bit one).

    golden_test.py PAGE_DIR GOLDEN_DIR NATIVE_SIMPS_CLI"""

import os
import pathlib
import subprocess
import sys
import time

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import browser  # noqa: E402

# A problem line's fields: c d e f p q r t a b eps, and the controls that hold them.
LINE_ORDER = ["c", "d", "e", "f", "p", "q", "r", "t", "a", "b", "eps"]
CONTROL = {"a": "Edit2", "b": "Edit3", "eps": "Edit4", "result": "Edit5",
           "c": "Edit1", "d": "Edit6", "e": "Edit7", "f": "Edit8",
           "p": "Edit9", "q": "Edit10", "r": "Edit11", "t": "Edit12"}
# The window's tab order; None: a button, passed over. Tab leaves the window
# after its last field, so the way from "Calcola" through every field and
# back is Shift+Tab to a, Tab on to t, then Shift+Tab back to "Calcola".
TAB_ORDER = ["a", None, "Calcola", "b", "eps", "result", "c", "d", "e", "f", "p", "q", "r", "t"]
AT_CALCOLA = TAB_ORDER.index("Calcola")
FROM_CALCOLA = ([(-1, role) for role in reversed(TAB_ORDER[:AT_CALCOLA])] +
                [(1, role) for role in TAB_ORDER[1:]] +
                [(-1, None)] * (len(TAB_ORDER) - 1 - AT_CALCOLA))

READ_FIELDS = """
const shown = {};
for (const field of document.querySelectorAll('#Form1 input')) shown[field.id] = field.value;
return shown;
"""

READ_ANSWER = """
const shade = document.getElementById('box-shade');
const result = document.getElementById('Edit5');
if (document.getElementById('Form1').getAttribute('aria-busy') !== 'false') return null;
const exact = document.getElementById('exact').textContent;
if (!shade.hidden) return ['error: ' + document.getElementById('box-text').textContent, exact];
if (result.value === '') return null;
return [result.value + '\\t' + result.title.split('\\n')[0], exact];
"""


def exact_line(columns):
    """The line under the window for simps-cli --batch --exact's three columns
    of a problem: the integral (or "diverges" and the poles, "undefined",
    nothing when the inputs were not read), the true error, and why it
    exceeds eps."""
    integral, second, why = columns
    if integral == "":
        return ""
    if integral == "undefined":
        return "The integrand is undefined: G is identically 0."
    if integral == "diverges":
        lines = [f"The integral diverges: G has a root in [a, b] at {second}."]
    else:
        lines = ["Exact value: " + integral]
        if second:
            lines.append("True error: " + second + (" (more than eps)" if why else ""))
    if why:
        lines.append(f"Why: {why}.")
    return "\n".join(lines)


def native_exact_lines(cli, problems):
    """What the native simps-cli knows exactly of each problem, as the page's line."""
    out = subprocess.run([cli, "--batch", "--exact", "--separator", "."], input="\n".join(problems) + "\n",
                         capture_output=True, text=True, env={**os.environ, "LC_ALL": "C"})
    answers = out.stdout.splitlines()
    if len(answers) != len(problems):
        sys.exit(f"{cli} answered {len(answers)} of {len(problems)} problems: {out.stderr}")
    return [exact_line(answer.split("\t")[-3:]) for answer in answers]


def main():
    page_dir, golden, cli = sys.argv[1], pathlib.Path(sys.argv[2]), sys.argv[3]
    problems = (golden / "problems.tsv").read_text(encoding="utf-8").splitlines()
    expected = (golden / "expected.txt").read_text(encoding="utf-8").splitlines()
    if len(problems) != len(expected) or not problems:
        sys.exit("the golden problems and their texts do not match up")
    browser.require_native_cli(cli)
    exact_expected = native_exact_lines(cli, problems)

    server = browser.PageServer(page_dir)
    b = browser.Browser("en-US")  # "." as the separator, as the stored texts were made
    failed = 0
    try:
        b.open(server.url)
        # From a to "Calcola": the focus starts on a.
        ActionChains(b.driver).send_keys(Keys.TAB, Keys.TAB).perform()
        started = time.monotonic()
        keys_typed = 0
        for number, (line, want, want_exact) in enumerate(zip(problems, expected, exact_expected), 1):
            texts = dict(zip(LINE_ORDER, line.split("\t")))
            shown = b.js(READ_FIELDS)
            actions = ActionChains(b.driver)
            for step, role in FROM_CALCOLA:
                if step > 0:
                    actions.send_keys(Keys.TAB)
                else:
                    actions.key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT)
                if role not in (None, "Calcola"):
                    text = texts.get(role, "")  # the result field is emptied
                    if shown[CONTROL[role]] != text:
                        actions.send_keys(text or Keys.BACKSPACE)
                        keys_typed += max(len(text), 1)
            actions.send_keys(Keys.ENTER)
            actions.perform()
            got, got_exact = b.wait_for(READ_ANSWER, timeout=120)
            if not want.startswith("error: "):
                # simps-cli's result, count and difference: the page's result and its tooltip.
                result, count, difference = want.split("\t")
                want = f"{result}\tn = {count}, |S \u2212 S_prev| = {difference}"
            if got != want:
                failed += 1
                print(f"problem {number} ({line!r}):\n  expected {want}\n  got      {got}", file=sys.stderr)
            if got_exact != want_exact:
                failed += 1
                print(f"problem {number} ({line!r}), the line under the window:\n  expected {want_exact!r}\n"
                      f"  got      {got_exact!r}", file=sys.stderr)
            if got.startswith("error: "):
                ActionChains(b.driver).send_keys(Keys.ENTER).perform()
                b.wait_for("return document.getElementById('box-shade').hidden")
        took = time.monotonic() - started
        b.collect_logs()
        errors = browser.console_errors(b.console) + [
            {"foreign request": u} for u in browser.foreign_requests(b.requested_urls, server.origin)]
        for error in errors:
            print(f"console or network: {error}", file=sys.stderr)
    finally:
        b.quit()
        server.close()
    print(f"{len(problems)} problems, {keys_typed} keys typed into {len(problems) * 11} fields, in {took:.1f} s")
    passed = len(problems) - failed
    print(f"{passed} passed, {failed + len(errors)} failed")
    sys.exit(1 if failed or errors else 0)


if __name__ == "__main__":
    main()
