#!/usr/bin/env python3
# Copyright (c) 2026 The Simps developers. MIT license (see LICENSE).
"""The window as a screen reader meets it, through AT-SPI.

ScreenReaderTest.py SIMPS

Starts the window program SIMPS on an X server of its own (Xvfb), inside a
D-Bus session of its own (the script runs itself again under dbus-run-session),
where the accessibility bus is started on demand. Decimal comma: a German
locale (its name, for Qt) of a decimal comma built
with localedef into a temporary folder. Then, as a screen reader
does, it reads the window through AT-SPI and drives it with AT-SPI's actions
and editable text:
  - the window is a frame named by its caption;
  - every edit field is named for what it holds, is labelled by the label
    beside it (and that label is a label for it), and its description names the
    decimal separator in force and what an empty field means;
  - after "Calcola", a notification named by the result appears (the event a
    screen reader speaks) while the focus stays on "Calcola";
  - an error box is an alert with the message as its description;
  - "ESCI" clicked (with the X server's pointer) during a long calculation
    ends the program with exit code 0.
Exit code 0: passed; 77: skipped (a tool is missing); anything else: failed.

Qt starts its AT-SPI bridge only when the session says a screen reader runs
(org.a11y.Status.IsEnabled); the variable QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
starts it without one, as Qt's own accessibility tests do.
"""

import math
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import warnings

SKIP = 77
TIMEOUT = 30.0  # seconds for anything to happen; only a broken program takes that long

# The fields as the layout places them: accessible name, the caption of the
# label beside it, and the default text of an empty field (None: the result).
FIELDS = [
    ("a, lower limit", "a=", "1"),
    ("b, upper limit", "b=", "2"),
    ("eps, precision", "Precisione Epsilon (1E-2..1E-14)=", "1e-2"),
    ("result", "INTEGRALE=", None),
    ("c, coefficient of x³ in F", "c=", "0"),
    ("d, coefficient of x² in F", "d=", "0"),
    ("e, coefficient of x in F", "e=", "0"),
    ("f, constant term of F", "f=", "0"),
    ("p, coefficient of x³ in G", "p=", "0"),
    ("q, coefficient of x² in G", "q=", "0"),
    ("r, coefficient of x in G", "r=", "0"),
    ("t, constant term of G", "t=", "0"),
]


def skip(reason):
    print("SKIPPED: " + reason)
    sys.exit(SKIP)


if len(sys.argv) != 2:
    print("usage: ScreenReaderTest.py SIMPS", file=sys.stderr)
    sys.exit(2)
PROGRAM = os.path.abspath(sys.argv[1])
for tool in ("Xvfb", "xdotool", "dbus-run-session", "localedef"):
    if shutil.which(tool) is None:
        skip(tool + " is not installed (./dev.sh installs it)")
if os.environ.get("SIMPS_A11Y_SESSION") != "1":
    # A session bus of our own: the accessibility bus and its registry start
    # in it and end with it.
    os.environ["SIMPS_A11Y_SESSION"] = "1"
    os.execvp("dbus-run-session", ["dbus-run-session", "--", sys.executable, os.path.abspath(__file__), PROGRAM])

try:
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib
except (ImportError, ValueError) as error:
    skip("AT-SPI for Python is missing: %s (./dev.sh installs python3-gi and gir1.2-atspi-2.0)" % error)


def pump_until(predicate, timeout=TIMEOUT):
    """Handles AT-SPI's events until predicate() holds; False after timeout seconds."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > deadline:
            return False
        context.iteration(True)  # the ticker below wakes it at least every 20 ms
    return True


def subtree(node):
    yield node
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield from subtree(child)


def targets(node, relation_type):
    found = []
    for relation in node.get_relation_set() or []:
        if relation.get_relation_type() == relation_type:
            found += [relation.get_target(i) for i in range(relation.get_n_targets())]
    return found


def has_state(node, state):
    return node.get_state_set().contains(state)


def press(node, action="Press"):
    with warnings.catch_warnings():
        # libatspi 2.46 deprecates this name of its getter; the new one is
        # not in its Python binding.
        warnings.simplefilter("ignore", DeprecationWarning)
        names = [Atspi.Action.get_action_name(node, i) for i in range(Atspi.Action.get_n_actions(node))]
    if action not in names:
        raise AssertionError("%s has no action %s, only %s" % (node.get_name(), action, names))
    Atspi.Action.do_action(node, names.index(action))


class ScreenReaderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        GLib.timeout_add(20, lambda: True)
        cls.events = []
        cls.listener = Atspi.EventListener.new(lambda event: cls.events.append(event))
        for event_type in ("object:state-changed:showing", "object:text-changed:insert", "window:activate"):
            cls.listener.register(event_type)

        # A locale of a decimal comma, POSIX in all else: built in a second,
        # not ten as Debian's whole de_DE (its collation).
        cls.locales = tempfile.TemporaryDirectory()
        source = os.path.join(cls.locales.name, "comma")
        with open(source, "w", encoding="ascii") as out:
            for category in ("LC_CTYPE", "LC_COLLATE", "LC_MONETARY", "LC_TIME", "LC_MESSAGES"):
                out.write('%s\ncopy "POSIX"\nEND %s\n' % (category, category))
            out.write('LC_NUMERIC\ndecimal_point ","\nthousands_sep ""\ngrouping -1\nEND LC_NUMERIC\n')
        # -c: the categories left out only draw warnings.
        built = subprocess.run(["localedef", "-c", "-i", source, "-f", "UTF-8",
                                os.path.join(cls.locales.name, "de_DE.UTF-8")],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if not os.path.isfile(os.path.join(cls.locales.name, "de_DE.UTF-8", "LC_NUMERIC")):
            raise AssertionError("localedef could not build a locale: " + built.stderr)

        cls.server = subprocess.Popen(["Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x800x24"],
                                      stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        display = cls.server.stdout.readline().decode().strip()
        if not display:
            raise AssertionError("Xvfb did not start")
        environment = dict(os.environ, DISPLAY=":" + display, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                           LOCPATH=cls.locales.name, LC_ALL="de_DE.UTF-8")
        for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_SESSION_TYPE", "XAUTHORITY"):
            environment.pop(name, None)
        cls.environment = environment
        cls.program = subprocess.Popen([PROGRAM], env=environment)

        cls.application = None

        def application_found():
            desktop = Atspi.get_desktop(0)
            for i in range(desktop.get_child_count()):
                application = desktop.get_child_at_index(i)
                if application is not None and application.get_process_id() == cls.program.pid \
                        and application.get_child_count() > 0:
                    cls.application = application
                    return True
            return cls.program.poll() is not None

        if not pump_until(application_found) or cls.application is None:
            raise AssertionError("the program did not appear on the accessibility bus")
        cls.frame = cls.application.get_child_at_index(0)
        cls.nodes = list(subtree(cls.frame))

    @classmethod
    def tearDownClass(cls):
        for process in (cls.program, cls.server):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        cls.locales.cleanup()

    def node(self, role, name):
        found = [n for n in self.nodes if n.get_role() == role and n.get_name() == name]
        self.assertEqual(len(found), 1, "%s named %r" % (role.value_nick, name))
        return found[0]

    def field(self, name):
        return self.node(Atspi.Role.TEXT, name)

    def set_text(self, name, text):
        field = self.field(name)
        Atspi.EditableText.set_text_contents(field, text)
        self.assertTrue(pump_until(lambda: Atspi.Text.get_text(field, 0, -1) == text))

    def wait_for_event(self, matches):
        """The first event since the last call that matches(event), or None."""
        seen = []

        def found():
            while self.events:
                event = self.events.pop(0)
                if matches(event):
                    seen.append(event)
                    return True
            return False

        return seen[0] if pump_until(found) else None

    def test_1_window_is_a_frame_named_by_its_caption(self):
        self.assertEqual(self.application.get_child_count(), 1)
        self.assertEqual(self.frame.get_role(), Atspi.Role.FRAME)
        self.assertEqual(self.frame.get_name(), "INTEGRALE-Simpson")

    def test_2_every_field_is_named_labelled_and_described(self):
        texts = [n.get_name() for n in self.nodes if n.get_role() == Atspi.Role.TEXT]
        self.assertCountEqual(texts, [name for name, _, _ in FIELDS])
        for name, caption, default in FIELDS:
            with self.subTest(field=name):
                field = self.field(name)
                labels = targets(field, Atspi.RelationType.LABELLED_BY)
                self.assertEqual([(l.get_role(), l.get_name()) for l in labels], [(Atspi.Role.LABEL, caption)])
                back = targets(labels[0], Atspi.RelationType.LABEL_FOR)
                self.assertEqual([(t.get_role(), t.get_name()) for t in back], [(Atspi.Role.TEXT, name)])
                description = field.get_description()
                self.assertIn("decimal comma", description)
                if default is not None:
                    self.assertIn("empty means %s;" % default if name.startswith("eps")
                                  else "empty means %s." % default, description)
        self.assertIn("below 1e-14 it becomes 1e-14", self.field("eps, precision").get_description())
        # The captions beside no field label nothing.
        for caption in ("INTEGRALE di F(x)/G(x), x in [a,b]", "ZEFIRAN MOLDU", "Metodo di Simpson",
                        "F(x)=cx^3+dx^2+ex+f  ,  G(x)=px^3+qx^2+rx+t"):
            self.assertEqual(targets(self.node(Atspi.Role.LABEL, caption), Atspi.RelationType.LABEL_FOR), [])

    def test_3_the_result_is_announced_where_the_focus_is(self):
        # 1/x over [1, 2], eps 1e-2: ln 2 to a multiple of 0.01.
        expected = ("%.2f" % (round(math.log(2) / 0.01) * 0.01)).replace(".", ",")
        self.set_text("f, constant term of F", "1")
        self.set_text("r, coefficient of x in G", "1")
        calcola = self.node(Atspi.Role.PUSH_BUTTON, "Calcola")
        Atspi.Component.grab_focus(calcola)
        self.assertTrue(pump_until(lambda: has_state(calcola, Atspi.StateType.FOCUSED)))
        self.events.clear()
        press(calcola)
        event = self.wait_for_event(lambda e: e.type == "object:state-changed:showing" and e.detail1 == 1
                                    and e.source.get_role() == Atspi.Role.NOTIFICATION)
        self.assertIsNotNone(event, "no notification appeared")
        self.assertEqual(event.source.get_name(), "result: " + expected)
        self.assertTrue(has_state(event.source, Atspi.StateType.SHOWING))
        self.assertEqual(event.source.get_parent().get_role(), Atspi.Role.FRAME)
        self.assertEqual(Atspi.Text.get_text(self.field("result"), 0, -1), expected)
        self.assertTrue(has_state(calcola, Atspi.StateType.FOCUSED), "the focus moved")

    def test_4_an_error_box_is_an_alert_that_says_its_message(self):
        self.set_text("a, lower limit", "abc")
        self.events.clear()
        press(self.node(Atspi.Role.PUSH_BUTTON, "Calcola"))
        event = self.wait_for_event(lambda e: e.type == "window:activate" and e.source.get_role() == Atspi.Role.ALERT)
        self.assertIsNotNone(event, "no alert was activated")
        alert = event.source
        ok = [n for n in subtree(alert) if n.get_role() == Atspi.Role.PUSH_BUTTON and n.get_name() == "OK"]
        self.assertEqual(len(ok), 1)
        self.addCleanup(lambda: self.assertTrue(pump_until(lambda: self.application.get_child_count() == 1),
                                                "the box stayed open"))
        self.addCleanup(press, ok[0])
        message = "'abc' is not a valid floating point value."
        self.assertEqual(alert.get_name(), self.application.get_name())  # the application title
        self.assertEqual(alert.get_description(), message)
        self.assertIn((Atspi.Role.LABEL, message), [(n.get_role(), n.get_name()) for n in subtree(alert)])

    def test_5_esci_clicked_during_a_long_calculation_ends_the_program(self):
        # A pole inside [a, b] that no sample point hits: the refinement runs
        # for many seconds. It has begun once the command fills eps in.
        for name, text in (("f, constant term of F", "1"), ("r, coefficient of x in G", "1"),
                           ("a, lower limit", "-1"), ("b, upper limit", "2"), ("eps, precision", "")):
            self.set_text(name, text)
        esci = Atspi.Component.get_extents(self.node(Atspi.Role.PUSH_BUTTON, "ESCI"), Atspi.CoordType.SCREEN)
        self.events.clear()
        press(self.node(Atspi.Role.PUSH_BUTTON, "Calcola"))
        started = self.wait_for_event(lambda e: e.type == "object:text-changed:insert"
                                      and e.source.get_name() == "eps, precision")
        self.assertIsNotNone(started, "the calculation did not start")
        # The X server's own pointer, as a user's mouse.
        subprocess.run(["xdotool", "mousemove", str(esci.x + esci.width // 2), str(esci.y + esci.height // 2),
                        "click", "1"], env=self.environment, check=True)
        try:
            code = self.program.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end")
        self.assertEqual(code, 0)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
