#!/usr/bin/env python3
# Copyright (c) 2026 The Simps developers. MIT license.
"""Writes the web page: one HTML file holding the window's controls as the
layout description (a Designer .ui file) gives them, the page's style and
script, and the worker's script with the calculator's core inside it: the
core's WebAssembly compressed with gzip, in base64, which the worker
decompresses with the browser's DecompressionStream. The file on disk is what
a server sends, so the page is as small as that on any server (the
WebAssembly alone would be nearly twice the page).

Every caption, colour, font, position and the tab order come from the
description, so the page cannot drift from the window."""

import argparse
import base64
import gzip
import html
import json
import pathlib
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
PAGE_SCRIPTS = ["layout.js", "keys.js", "box.js", "refinement.js", "main.js"]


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


def control_html(name, kind, props):
    caption = html.escape(props.get("text", ""))
    tab = props.get("TabOrder")
    tabindex = f' tabindex="{tab + 1}"' if tab is not None else ""
    label = props.get("accessibleName")
    if kind == "label":
        return f'<div id="{name}" class="label">{caption}</div>'
    if kind == "edit":
        return (f'<input id="{name}" class="edit" type="text"{tabindex} aria-label="{html.escape(label or name)}"'
                ' autocomplete="off" autocapitalize="off" spellcheck="false">')
    return f'<button id="{name}" class="button" type="button"{tabindex}>{caption}</button>'


def page_script(folder):
    unlisted = sorted(path.name for path in folder.glob("*.js") if path.name not in PAGE_SCRIPTS)
    if unlisted:
        fail(f"{', '.join(unlisted)} in {folder} is in no place of PAGE_SCRIPTS")
    parts = [(folder / name).read_text(encoding="utf-8") for name in PAGE_SCRIPTS]
    return '"use strict";\n\n(() => {\n' + "\n".join(parts) + "})();\n"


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

    controls_html = "\n".join(control_html(c["name"], c["kind"], c["props"]) for c in controls)

    sources = pathlib.Path(args.sources)
    core = pathlib.Path(args.core).read_text(encoding="utf-8")
    # mtime 0: the same core gives the same page.
    packed = base64.b64encode(gzip.compress(pathlib.Path(args.wasm).read_bytes(), 9, mtime=0)).decode("ascii")
    worker = (core + "\n" + f'const simpsCoreWasmGzip = "{packed}";\n' +
              (sources / "worker.js").read_text(encoding="utf-8"))
    page_js = page_script(sources / "page")
    for text, what in ((worker, "the worker's script"), (page_js, "the page's script")):
        if "</script" in text.lower():
            fail(f"{what} holds '</script', which would end its element")

    icon = "data:image/svg+xml;base64," + base64.b64encode(pathlib.Path(args.icon).read_bytes()).decode("ascii")
    page = (sources / "page.html").read_text(encoding="utf-8")
    replacements = {
        "@TITLE@": html.escape(form_props["windowTitle"]),
        "@ICON@": icon,
        "@FORM@": form_name,
        "@STYLE@": (sources / "page.css").read_text(encoding="utf-8") + "\n" + "\n".join(css),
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


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--ui", required=True, help="the window's layout description")
    parser.add_argument("--icon", required=True, help="the program's icon (SVG)")
    parser.add_argument("--core", required=True, help="the core's script")
    parser.add_argument("--wasm", required=True, help="the core's WebAssembly")
    parser.add_argument("--sources", required=True, help="the folder of page.html, page.css, page/*.js, worker.js")
    parser.add_argument("--title", default="simps", help="the caption of the message box")
    parser.add_argument("--output", required=True)
    build(parser.parse_args())


if __name__ == "__main__":
    main()
