#!/usr/bin/env python3
# Copyright (c) 2026 The Simps developers. MIT license.
"""Writes the web page: one HTML file holding the window's controls as the
layout description (a Designer .ui file) gives them, the page's style and
script, and the worker's script with the calculator's core inside it: the
core's WebAssembly compressed in gzip's format (by zopfli, some 4 % smaller
than gzip -9 makes it), in base64, which the worker
decompresses with the browser's DecompressionStream. The file on disk is what
a server sends, so the page is as small as that on any server (the
WebAssembly alone would be nearly twice the page).

Every caption, colour, font, position and the tab order come from the
description, so the page cannot drift from the window.

Beside the page it writes what makes it an installable app that works
offline: a manifest, icons drawn from the program's icon, and a service
worker; the page works without them, opened from disk."""

import argparse
import base64
import gzip
import hashlib
import html
import json
import pathlib
import subprocess
import sys
import xml.etree.ElementTree as ET

# The pointers the description names, as CSS cursors.
CURSORS = {"crHSplit": "col-resize", "crHelp": "help", "crDefault": "default"}

# Where a font family of the description is missing, the browser tries these.
FONT_FALLBACKS = ['"Microsoft Sans Serif"', "Arial", '"Liberation Sans"', '"DejaVu Sans"', "sans-serif"]

CONTROL_CLASSES = {"TLabel": "label", "TEdit": "edit", "TButton": "button"}

# The page's script: these files of page/, one part each, joined in this
# order into one function's scope, so that none of their names becomes a
# global of the page. main.js, last, starts the page.
PAGE_SCRIPTS = ["layout.js", "keys.js", "box.js", "refinement.js", "address.js", "install.js", "main.js"]


def fail(message):
    sys.exit(f"make_page.py: {message}")


def properties(widget):
    """The widget's own properties (not its children's) as Python values."""
    props = {}
    for prop in widget.findall("property"):
        name = prop.get("name")
        value = prop[0]
        if value.tag == "number":
            props[name] = int(value.text)
        elif value.tag in ("string", "cstring"):
            props[name] = value.text or ""
        elif value.tag == "rect":
            props[name] = [int(value.find(k).text) for k in ("x", "y", "width", "height")]
        elif value.tag == "color":
            props[name] = "#%02x%02x%02x" % tuple(int(value.find(k).text) for k in ("red", "green", "blue"))
        elif value.tag == "font":
            props[name] = {child.tag: child.text for child in value}
        else:
            fail(f"property {name} of type {value.tag} is not known here")
    return props


def font_css(props):
    font = props.get("font")
    if font is None:
        return []
    families = [json.dumps(font["family"])] if font.get("family") else []
    rules = ["font-family: " + ", ".join(families + FONT_FALLBACKS)]
    rules.append("font-weight: " + ("bold" if font.get("bold") == "true" else "normal"))
    rules.append("text-decoration: " + ("underline" if font.get("underline") == "true" else "none"))
    return rules


def read_description(path):
    root = ET.parse(path).getroot()
    form = root.find("widget")
    if form is None:
        fail(f"{path} holds no form")
    form_props = properties(form)
    controls = []
    for widget in form.findall("widget"):
        kind = CONTROL_CLASSES.get(widget.get("class"))
        if kind is None:
            fail(f"{widget.get('name')}: class {widget.get('class')} is not known here")
        props = properties(widget)
        controls.append({"name": widget.get("name"), "kind": kind, "props": props})
    return form.get("name"), form_props, controls


def control_css(form_name, name, kind, props):
    rules = []
    if "Color" in props:
        rules.append("background-color: " + props["Color"])
    if "FontColor" in props:
        rules.append("color: " + props["FontColor"])
    rules += font_css(props)
    if "Cursor" in props:
        if props["Cursor"] not in CURSORS:
            fail(f"{name}: pointer {props['Cursor']} is not known here")
        rules.append("cursor: " + CURSORS[props["Cursor"]])
    # Two ids: above the form's rule for the controls that show its font.
    return f"#{form_name} #{name} {{ {'; '.join(rules)} }}" if rules else ""


# The colours that the page's style gives the controls where the description
# gives none.
DEFAULT_BACKGROUNDS = {"edit": "#ffffff", "button": "#e0e0e0"}
# The contrast of text to its background where the reader asks for more.
MORE_CONTRAST = 4.6


def luminance(colour):
    """The relative luminance of "#rrggbb"."""
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (linear(int(colour[i:i + 2], 16)) for i in (1, 3, 5))
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def stronger(text, background):
    """`text`'s colour, darkened (or, where black would not do, lightened)
    just so far that it stands out from `background` by MORE_CONTRAST."""
    towards = 0 if contrast("#000000", background) >= MORE_CONTRAST else 255
    rgb = [int(text[i:i + 2], 16) for i in (1, 3, 5)]
    for step in range(21):
        t = step / 20
        colour = "#%02x%02x%02x" % tuple(round(c + (towards - c) * t) for c in rgb)
        if contrast(colour, background) >= MORE_CONTRAST:
            return colour
    fail(f"no text colour stands out from {background}")


def more_contrast_css(form_name, form_props, controls):
    """The colours of the captions and fields whose specified text is too
    faint against its background, where the reader asks for more contrast."""
    rules = []
    for c in controls:
        props = c["props"]
        background = props.get("Color") or DEFAULT_BACKGROUNDS.get(c["kind"], form_props.get("Color", "#ffffff"))
        text = props.get("FontColor") or form_props.get("FontColor", "#000000")
        if contrast(text, background) < MORE_CONTRAST:
            rules.append(f"#{form_name} #{c['name']} {{ color: {stronger(text, background)} }}")
    return "@media (prefers-contrast: more) {\n" + "\n".join(rules) + "\n}" if rules else ""


def control_html(name, kind, props):
    caption = html.escape(props.get("text", ""))
    label = props.get("accessibleName")
    if kind == "label":
        # A caption beside a field is its label: a click on it focuses the field.
        buddy = f' for="{props["buddy"]}"' if "buddy" in props else ""
        return f'<label id="{name}" class="label" lang="it"{buddy}>{caption}</label>'
    if kind == "edit":
        return (f'<input id="{name}" class="edit" type="text" inputmode="decimal" aria-label="{html.escape(label or name)}"'
                ' autocomplete="off" autocapitalize="off" spellcheck="false">')
    return f'<button id="{name}" class="button" type="button" lang="it">{caption}</button>'


def document_order(controls):
    """The controls in the order of the page's elements, which is the order
    Tab and a screen reader follow: the captions that label no field, then
    the controls in the window's tab order, each after the captions that
    label it, then any other control."""
    tab = sorted((c for c in controls if "TabOrder" in c["props"]), key=lambda c: c["props"]["TabOrder"])
    labels = {}
    for c in controls:
        if c["kind"] == "label" and "buddy" in c["props"]:
            labels.setdefault(c["props"]["buddy"], []).append(c)
    ordered = [c for c in controls if c["kind"] == "label" and "buddy" not in c["props"]]
    for c in tab:
        ordered += labels.pop(c["name"], []) + [c]
    for rest in labels.values():
        ordered += rest
    return ordered + [c for c in controls if c not in ordered]


def minified(esbuild, text, loader):
    """`text` (JavaScript or CSS) without its comments and spaces: the page
    is what a phone loads, and must stay small."""
    done = subprocess.run([esbuild, "--minify", f"--loader={loader}", "--log-level=warning"],
                          input=text, capture_output=True, text=True, check=False)
    if done.returncode != 0:
        fail(f"esbuild: {done.stderr.strip()}")
    return done.stdout


def page_script(folder):
    unlisted = sorted(path.name for path in folder.glob("*.js") if path.name not in PAGE_SCRIPTS)
    if unlisted:
        fail(f"{', '.join(unlisted)} in {folder} is in no place of PAGE_SCRIPTS")
    parts = [(folder / name).read_text(encoding="utf-8") for name in PAGE_SCRIPTS]
    return '"use strict";\n\n(() => {\n' + "\n".join(parts) + "})();\n"


# The app's icons, drawn from the program's icon: the sizes a browser needs to
# offer the page for installation and to show it in a menu.
ICON_SIZES = [192, 512]
# The window's caption bar, the colour of an installed app's title bar.
THEME = "#000080"


def write_app_files(args, folder, name, background, page_text):
    """Beside the page: its manifest, its icons and its service worker, which
    keeps them all for offline use (its cache named by the page's digest, so
    a new page replaces the old)."""
    icons = []
    for size in ICON_SIZES:
        icon = f"icon-{size}.png"
        subprocess.run([args.rsvg_convert, "-w", str(size), "-h", str(size), "-o", str(folder / icon), args.icon],
                       check=True)
        icons.append({"src": icon, "sizes": f"{size}x{size}", "type": "image/png", "purpose": "any"})
    manifest = {"name": name, "short_name": "Simps", "start_url": "./", "scope": "./", "display": "standalone",
                "background_color": background, "theme_color": THEME, "lang": "en", "icons": icons}
    (folder / "manifest.webmanifest").write_text(json.dumps(manifest, ensure_ascii=False, indent=1), encoding="utf-8")
    files = ["./", "manifest.webmanifest"] + [i["src"] for i in icons]
    version = hashlib.sha256(page_text.encode("utf-8")).hexdigest()[:16]
    worker = (pathlib.Path(args.sources) / "service-worker.js").read_text(encoding="utf-8")
    worker = worker.replace("@VERSION@", version).replace("@FILES@", json.dumps(files))
    (folder / "service-worker.js").write_text(minified(args.esbuild, worker, "js"), encoding="utf-8")


def build(args):
    form_name, form_props, controls = read_description(args.ui)
    for key in ("Width", "Height", "windowTitle", "PixelsPerInch", "TextHeight", "FontHeight"):
        if key not in form_props:
            fail(f"the form has no {key}")

    described = []
    for c in controls:
        p = c["props"]
        if "geometry" not in p:
            fail(f"{c['name']} has no geometry")
        entry = {"name": c["name"], "kind": c["kind"], "design": p["geometry"] + [p.get("FontHeight", 0)]}
        if "TabOrder" in p:
            entry["tabOrder"] = p["TabOrder"]
        if "OnClick" in p:
            entry["onClick"] = p["OnClick"]
        # A field's name in the page's address: its symbol, which starts its
        # name for a screen reader ("a, lower limit"); the result has none.
        if c["kind"] == "edit" and ", " in p.get("accessibleName", ""):
            entry["addressName"] = p["accessibleName"].split(", ")[0]
        described.append(entry)

    description = {
        "form": form_name,
        "title": form_props["windowTitle"],
        "boxTitle": args.title,
        "width": form_props["Width"],
        "height": form_props["Height"],
        "pixelsPerInch": form_props["PixelsPerInch"],
        "textHeight": form_props["TextHeight"],
        "fontHeight": form_props["FontHeight"],
        "controls": described,
    }

    font_rules = (["color: " + form_props["FontColor"]] if "FontColor" in form_props else []) + font_css(form_props)
    css = [f"#{form_name} {{ background-color: {form_props.get('Color', 'Canvas')} }}",
           f"#{form_name}, #{form_name} .edit, #{form_name} .button {{ {'; '.join(font_rules)} }}"]
    # Controls without a font of their own show the form's; edits without a
    # colour of their own are the system's window colour.
    css += [rule for c in controls if (rule := control_css(form_name, c["name"], c["kind"], c["props"]))]
    css.append(more_contrast_css(form_name, form_props, controls))

    controls_html = "\n".join(control_html(c["name"], c["kind"], c["props"]) for c in document_order(controls))

    sources = pathlib.Path(args.sources)
    core = pathlib.Path(args.core).read_text(encoding="utf-8")
    # zopfli writes no time and no name: the same core gives the same page.
    wasm = pathlib.Path(args.wasm).read_bytes()
    gzipped = subprocess.run(["zopfli", "-c", args.wasm], stdout=subprocess.PIPE, check=True).stdout
    if gzip.decompress(gzipped) != wasm:
        sys.exit("make_page.py: zopfli's output does not give the WebAssembly back")
    packed = base64.b64encode(gzipped).decode("ascii")
    worker = (core + "\n" + f'const simpsCoreWasmGzip = "{packed}";\n' +
              (sources / "worker.js").read_text(encoding="utf-8"))
    page_js = minified(args.esbuild, page_script(sources / "page"), "js")
    worker = minified(args.esbuild, worker, "js")
    for text, what in ((worker, "the worker's script"), (page_js, "the page's script")):
        if "</script" in text.lower():
            fail(f"{what} holds '</script', which would end its element")

    icon = "data:image/svg+xml;base64," + base64.b64encode(pathlib.Path(args.icon).read_bytes()).decode("ascii")
    page = (sources / "page.html").read_text(encoding="utf-8")
    replacements = {
        "@TITLE@": html.escape(form_props["windowTitle"]),
        "@THEME@": THEME,
        "@ICON@": icon,
        "@FORM@": form_name,
        "@STYLE@": minified(args.esbuild, (sources / "page.css").read_text(encoding="utf-8") + "\n" + "\n".join(css), "css"),
        "@CONTROLS@": controls_html,
        "@DESCRIPTION@": json.dumps(description, ensure_ascii=False).replace("</", "<\\/"),
        "@WORKER@": worker,
        "@SCRIPT@": page_js,
    }
    for key, value in replacements.items():
        if key not in page:
            fail(f"page.html has no {key}")
    # One pass, so that no inserted text is searched for the next key.
    out, rest = [], page
    while True:
        at = [(rest.find(k), k) for k in replacements if rest.find(k) >= 0]
        if not at:
            out.append(rest)
            break
        index, key = min(at)
        out.append(rest[:index])
        out.append(replacements[key])
        rest = rest[index + len(key):]
    output = pathlib.Path(args.output)
    output.parent.mkdir(parents=True, exist_ok=True)
    output.write_text("".join(out), encoding="utf-8")
    write_app_files(args, output.parent, "Simps: " + form_props["windowTitle"], form_props.get("Color", "#ffffff"),
                    "".join(out))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--ui", required=True, help="the window's layout description")
    parser.add_argument("--icon", required=True, help="the program's icon (SVG)")
    parser.add_argument("--core", required=True, help="the core's script")
    parser.add_argument("--wasm", required=True, help="the core's WebAssembly")
    parser.add_argument("--sources", required=True, help="the folder of page.html, page.css, page/*.js, worker.js")
    parser.add_argument("--title", default="simps", help="the caption of the message box")
    parser.add_argument("--esbuild", default="esbuild", help="esbuild, which minifies the scripts and the style")
    parser.add_argument("--rsvg-convert", default="rsvg-convert", help="rsvg-convert, which draws the app's icons")
    parser.add_argument("--output", required=True, help="the page; its manifest, icons and service worker beside it")
    build(parser.parse_args())


if __name__ == "__main__":
    main()
