# Copyright (c) 2026 The Simps developers. MIT license.
"""What the page's tests share: the page served on 127.0.0.1 under a path of
its own, headless Chromium driven through chromedriver, the browser's
console and network logs, and the native simps-cli they compare it with."""

import functools
import http.server
import json
import os
import pathlib
import shutil
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--window-size=900,760"]

def require_native_cli(path):
    """Ends the test unless `path` is a simps-cli that can run."""
    if not os.access(path, os.X_OK):
        sys.exit(f"no native simps-cli at {path}: build one (./dev.sh test builds build/release)"
                 " or configure with -DSIMPS_NATIVE_CLI=PATH")


# The page is served under this path, not at the server's root.
PAGE_PATH = "/a/path/of/its/own/"


class PageServer:
    """Serves the page's folder under PAGE_PATH on 127.0.0.1, on a free port,
    and keeps every path asked for."""

    def __init__(self, page_dir):
        self.requests = []
        requests = self.requests
        page_dir = str(page_dir)

        class Handler(http.server.SimpleHTTPRequestHandler):
            def translate_path(self, path):
                requests.append(path)
                path = urllib.parse.urlsplit(path).path
                if not path.startswith(PAGE_PATH):
                    return str(pathlib.Path(page_dir) / "no such file")
                return super().translate_path("/" + path[len(PAGE_PATH):])

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Handler, directory=page_dir))
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.origin = f"http://127.0.0.1:{self.server.server_address[1]}"
        self.url = self.origin + PAGE_PATH

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Browser:
    """Headless Chromium with a fresh profile; `language` sets the browser's
    language (and so navigator.language)."""

    def __init__(self, language="en-US"):
        self.profile = tempfile.mkdtemp(prefix="simps-chromium-")
        options = webdriver.ChromeOptions()
        for flag in CHROMIUM_FLAGS:
            options.add_argument(flag)
        options.add_argument("--user-data-dir=" + self.profile)
        options.add_argument("--lang=" + language)
        options.add_experimental_option("prefs", {"intl.accept_languages": language})
        options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
        self.driver = webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"),
                                       options=options)
        self.console = []
        self.requested_urls = []

    def open(self, url, timeout=20):
        """Loads the page and waits until it is usable; returns the time from
        the start of the navigation to then, in milliseconds."""
        self.collect_logs()  # what came before belongs to the page before
        self.driver.get(url)
        return self.wait_for("return window.simpsReadyAt", timeout)

    def wait_for(self, script, timeout=20, interval=0.005):
        """Runs `script` until it returns something true; returns that."""
        end = time.monotonic() + timeout
        while True:
            value = self.driver.execute_script(script)
            if value:
                return value
            if time.monotonic() > end:
                raise AssertionError(f"timed out waiting for: {script}")
            time.sleep(interval)

    def element(self, element_id):
        return self.driver.find_element(By.ID, element_id)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def collect_logs(self):
        """Gathers the console messages and the URLs of every request the page made."""
        self.console += self.driver.get_log("browser")
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message.get("method") == "Network.requestWillBeSent":
                self.requested_urls.append(message["params"]["request"]["url"])

    def quit(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)


def foreign_requests(urls, origin):
    """The URLs among `urls` that leave `origin`: data: and blob: stay in the
    page, and chrome: is the browser's own (its new tab before the page)."""
    return [u for u in urls if not (u.startswith(origin + "/") or u.startswith(("data:", "blob:", "chrome:")))]


def console_errors(entries):
    return [e for e in entries if e.get("level") in ("SEVERE", "ERROR")]


class ServedPageTest(unittest.TestCase):
    """Tests of the page served on 127.0.0.1, with one browser for the class;
    the test's program sets `page_dir`."""

    page_dir = None

    @classmethod
    def setUpClass(cls):
        cls.server = PageServer(cls.page_dir)
        cls.b = Browser("en-US")

    @classmethod
    def tearDownClass(cls):
        cls.b.collect_logs()
        cls.b.quit()
        cls.server.close()
