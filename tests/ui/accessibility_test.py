#!/usr/bin/python3
"""The window as a screen reader meets it, over AT-SPI.

Starts the accessibility bus (at-spi2-core's bus launcher), then the real program, and
through the bus alone: reads the names and descriptions of the fields, fills in the inputs
and presses 确定 as an assistive tool does, listens for the result texts (text-changed
events), and checks that an error box comes as an alert whose button closes it.

    accessibility_test.py --table WINDOW_TABLE.json [--screen-reader] PROGRAM

WINDOW_TABLE.json is the window's table as the build writes it from form/
(print_window_table): the fields' spoken names, the outputs' rows, the button's text.

Qt turns its accessibility on when QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 is set, or on its
own when the bus says a screen reader is running, as on a desktop with Orca: with
--screen-reader the bus says so and the variable is not set.

Run inside its own session bus (dbus-run-session) on an X server, under a zh_CN locale.
Uses the system's Python, which has the AT-SPI bindings (python3-pyatspi).
"""

import json
import os
import signal
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402
import pyatspi  # noqa: E402

WAIT_SECONDS = 20

# Read from the window's table by main(): the inputs' spoken names in the order the
# request reads them (tooth count, module, helix angle, profile shift, pressure angle);
# the outputs' spoken names with their rows, row k, row k − 1, row k + 1, length then
# count: the order results are delivered in; the button's text.
INPUT_NAMES = []
OUTPUT_ROWS = []
OUTPUT_NAMES = []
BUTTON_TEXT = ""


def load_table(path):
    global BUTTON_TEXT
    with open(path, encoding="utf-8") as file:
        table = json.load(file)
    INPUT_NAMES[:] = [field["spoken"] for field in table["inputs"]]
    OUTPUT_ROWS[:] = [(field["spoken"], field["row"]) for field in table["outputs"]]
    OUTPUT_NAMES[:] = [name for name, _ in OUTPUT_ROWS]
    BUTTON_TEXT = table["button"]
    check(len(INPUT_NAMES) == 5 and len(OUTPUT_ROWS) == 6, f"{path} is not the window's table")


class TestFailure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(what, probe, seconds=WAIT_SECONDS, seen=lambda: ""):
    """Runs the main loop until probe() gives something true, and returns it; on timeout
    the failure says what seen() reports."""
    deadline = time.monotonic() + seconds
    while True:
        pump()
        try:
            found = probe()
        except GLib.GError:
            # An object the probe walked went away under it (a closing box, say): the
            # tree is changing, so look again.
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            raise TestFailure(f"timed out after {seconds} s waiting for {what} {seen()}".rstrip())
        time.sleep(0.02)


def descendants(accessible):
    for index in range(accessible.childCount):
        child = accessible.getChildAtIndex(index)
        if child is None:
            continue
        yield child
        yield from descendants(child)


def text_of(accessible):
    text = accessible.queryText()
    return text.getText(0, text.characterCount)


class AccessibilityTest:
    def __init__(self, program, screen_reader):
        self.program = program
        self.screen_reader = screen_reader
        self.launcher = None
        self.process = None
        self.application = None
        self.events = []  # (type, source name, source role, detail1, text)

    # ---- the buses and the program

    def start_bus(self):
        # The launcher owns org.a11y.Bus on the session bus and runs the accessibility
        # bus itself; the registry daemon is started on that bus when first asked for.
        self.launcher = subprocess.Popen(
            ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately", "--a11y=1",
             f"--screen-reader={int(self.screen_reader)}"],
            start_new_session=True)
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)

        def address():
            try:
                reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                          "GetAddress", None, GLib.VariantType("(s)"),
                                          Gio.DBusCallFlags.NO_AUTO_START, 1000, None)
                return reply.unpack()[0]
            except GLib.Error:
                return None
        wait_for("the accessibility bus", address)

    def start_program(self):
        environment = dict(os.environ)
        environment.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
        if not self.screen_reader:
            environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.process = subprocess.Popen([self.program], env=environment)

        def application():
            check(self.process.poll() is None,
                  f"the program ended early with status {self.process.returncode}")
            desktop = pyatspi.Registry.getDesktop(0)
            for index in range(desktop.childCount):
                candidate = desktop.getChildAtIndex(index)
                try:
                    if candidate is not None and candidate.get_process_id() == self.process.pid:
                        return candidate
                except GLib.Error:
                    pass
            return None
        self.application = wait_for("the program on the accessibility bus", application)

    def stop(self):
        for process in (self.process, self.launcher):
            if process is None:
                continue
            try:
                if process is self.launcher:
                    # The launcher's group: its accessibility bus and the registry daemon,
                    # which may outlive a launcher that ended by itself.
                    os.killpg(process.pid, signal.SIGTERM)
                else:
                    process.terminate()
            except ProcessLookupError:
                pass
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    # ---- events

    def on_event(self, event):
        try:
            source = event.source
            text = event.any_data if isinstance(event.any_data, str) else None
            self.events.append((event.type, source.name, source.getRole(), event.detail1, text))
        except GLib.Error:
            pass  # a source that is gone already

    def listen(self):
        for kind in ("object:text-changed", "object:state-changed:showing", "window:activate"):
            pyatspi.Registry.registerEventListener(self.on_event, kind)

    def text_events_of_outputs(self, since):
        return [(kind, name, text) for kind, name, _, _, text in self.events[since:]
                if kind.startswith("object:text-changed") and name in OUTPUT_NAMES]

    # ---- the window

    def find_fields(self):
        found = {}

        def fields():
            self.application.clear_cache()
            found.clear()
            for accessible in descendants(self.application):
                if accessible.getRole() == pyatspi.ROLE_TEXT:
                    found.setdefault(accessible.name, []).append(accessible)
            return all(name in found for name in INPUT_NAMES + OUTPUT_NAMES)
        wait_for("the window's fields", fields, seen=lambda: f"(fields named {sorted(found)})")
        for name in INPUT_NAMES + OUTPUT_NAMES:
            check(len(found[name]) == 1, f"{len(found[name])} fields are named {name!r}")
        self.fields = {name: accessibles[0] for name, accessibles in found.items()}
        buttons = [accessible for accessible in descendants(self.application)
                   if accessible.getRole() == pyatspi.ROLE_PUSH_BUTTON
                   and accessible.name.replace(" ", "") == BUTTON_TEXT.replace(" ", "")]
        check(len(buttons) == 1, f"{len(buttons)} buttons named {BUTTON_TEXT!r} in the window")
        self.button = buttons[0]

    def set_inputs(self, texts):
        for name, text in zip(INPUT_NAMES, texts):
            check(self.fields[name].queryEditableText().setTextContents(text),
                  f"the field {name!r} refused the text {text!r}")

    def press(self, accessible):
        # Qt answers the action at once and clicks a moment later, so this call does not
        # wait for the calculation, nor for an error box's own event loop.
        action = accessible.queryAction()
        names = [action.getName(index) for index in range(action.nActions)]
        check("Press" in names, f"{accessible.name!r} offers no Press action, only {names}")
        check(action.doAction(names.index("Press")), f"pressing {accessible.name!r} failed")

    def outputs(self):
        return [text_of(self.fields[name]) for name in OUTPUT_NAMES]

    # ---- the checks

    def names_and_descriptions(self):
        descriptions = {}
        for name, row in OUTPUT_ROWS:
            description = self.fields[name].description
            check(description, f"the field {name!r} has no description")
            descriptions[name] = description
            if row == "k":
                check(description.startswith("推荐行"),
                      f"{name!r} does not say it is the recommended row: {description!r}")
            else:
                check(description.startswith(f"{row} 行") and "推荐" in description,
                      f"{name!r} does not say its row {row} and the recommended one: "
                      f"{description!r}")
        check(len(set(descriptions.values())) == len(OUTPUT_NAMES),
              f"two result fields share a description: {descriptions}")

    def calculation_is_announced(self, inputs, expected):
        before = self.outputs()
        since = len(self.events)
        self.set_inputs(inputs)
        self.press(self.button)

        def all_inserted():
            inserted = {name: text for kind, name, text in self.text_events_of_outputs(since)
                        if kind == "object:text-changed:insert"}
            return len(inserted) == len(OUTPUT_NAMES) and inserted
        wait_for(f"the six results of {inputs}", all_inserted)
        events = self.text_events_of_outputs(since)
        inserts = [(name, text) for kind, name, text in events
                   if kind == "object:text-changed:insert"]
        check(inserts == list(zip(OUTPUT_NAMES, expected)),
              f"results announced as {inserts}, expected {list(zip(OUTPUT_NAMES, expected))}")
        # A text replaced is first announced as deleted.
        deletes = [(name, text) for kind, name, text in events
                   if kind == "object:text-changed:delete"]
        check(deletes == [(name, old) for name, old in zip(OUTPUT_NAMES, before) if old],
              f"old results announced as deleted: {deletes}, before: {before}")
        check(self.outputs() == expected, f"the fields read {self.outputs()}, expected {expected}")

    def error_box_is_an_alert(self, inputs, message):
        before = self.outputs()
        since = len(self.events)
        self.set_inputs(inputs)
        self.press(self.button)

        def alert_shown():
            return any(kind == "object:state-changed:showing" and role == pyatspi.ROLE_ALERT
                       and detail for kind, _, role, detail, _ in self.events[since:])
        wait_for("an alert to show", alert_shown)
        wait_for("the alert to become the active window", lambda: any(
            kind == "window:activate" and role == pyatspi.ROLE_ALERT
            for kind, _, role, _, _ in self.events[since:]))

        self.application.clear_cache()
        alerts = [child for child in (self.application.getChildAtIndex(index)
                                      for index in range(self.application.childCount))
                  if child is not None and child.getRole() == pyatspi.ROLE_ALERT]
        check(len(alerts) == 1, f"{len(alerts)} alerts are open")
        alert = alerts[0]
        inside = list(descendants(alert))
        said = [accessible.name for accessible in inside]
        said += [text_of(accessible) for accessible in inside
                 if accessible.getRole() == pyatspi.ROLE_TEXT]
        check(any(message in text for text in said),
              f"the alert does not say {message!r}; it holds {said}")
        buttons = [accessible for accessible in inside
                   if accessible.getRole() == pyatspi.ROLE_PUSH_BUTTON]
        check([button.name for button in buttons] == ["确定"],
              f"the alert's buttons are {[button.name for button in buttons]}, expected 确定")
        check(self.outputs() == before, "a failed calculation changed the results")

        self.press(buttons[0])

        def alert_gone():
            self.application.clear_cache()
            return not any(child is not None and child.getRole() == pyatspi.ROLE_ALERT
                           for child in (self.application.getChildAtIndex(index)
                                         for index in range(self.application.childCount)))
        wait_for("the alert to close", alert_gone)
        check(self.outputs() == before, "closing the alert changed the results")

    def run(self):
        self.start_bus()
        self.start_program()
        self.listen()
        self.find_fields()
        self.names_and_descriptions()
        # First results into empty fields, then results replacing results.
        self.calculation_is_announced(["30", "1", "0", "0", "20"],
                                      ["10.7526", "4", "7.8005", "3", "13.7048", "5"])
        self.calculation_is_announced(["40", "2.5", "12", "-0.2", "20"],
                                      ["34.3612", "5", "26.9808", "4", "41.7415", "6"])
        self.error_box_is_an_alert(["40", "abc", "12", "-0.2", "20"],
                                   "'abc' is 不是一个有效的浮点值.")
        # The window still works after the box.
        self.calculation_is_announced(["30", "1", "0", "0", "20"],
                                      ["10.7526", "4", "7.8005", "3", "13.7048", "5"])


def main():
    arguments = sys.argv[1:]
    usage = "usage: accessibility_test.py --table WINDOW_TABLE.json [--screen-reader] PROGRAM"
    if arguments[:1] != ["--table"] or len(arguments) < 2:
        print(usage, file=sys.stderr)
        return 2
    table = arguments[1]
    del arguments[:2]
    screen_reader = arguments[:1] == ["--screen-reader"]
    if screen_reader:
        arguments.pop(0)
    if len(arguments) != 1:
        print(usage, file=sys.stderr)
        return 2
    try:
        load_table(table)
    except (OSError, ValueError, KeyError, TestFailure) as failure:
        print(f"FAIL: cannot read the window's table: {failure}", file=sys.stderr)
        return 1
    test = AccessibilityTest(arguments[0], screen_reader)
    try:
        test.run()
    except TestFailure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        test.stop()
    print("PASS: names, descriptions, text-changed events and the alert, over AT-SPI")
    return 0


if __name__ == "__main__":
    sys.exit(main())
