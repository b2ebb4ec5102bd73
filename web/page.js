// The page as the window: it lays the controls out as the core scales them,
// moves the focus as the window does, hands the fields to the worker on
// "Calcola", writes back what the command writes, and shows the message box.
// Every rule of the calculator (defaults, conversions, messages, the separator)
// is the core's; the page only carries texts.
"use strict";

(() => {
  const description = JSON.parse(document.getElementById("form-description").textContent);
  const workerUrl = URL.createObjectURL(
    new Blob([document.getElementById("worker-source").textContent], { type: "text/javascript" }));

  const windowElement = document.getElementById("window");
  const form = document.getElementById(description.form);
  const status = document.getElementById("status");
  const exactLine = document.getElementById("exact");
  const refinement = document.getElementById("refinement");
  const picture = document.getElementById("picture");
  const table = document.getElementById("table");
  const shade = document.getElementById("box-shade");
  const boxTitle = document.getElementById("box-title");
  const boxText = document.getElementById("box-text");
  const boxOk = document.getElementById("box-ok");
  const ended = document.getElementById("ended");
  const startAgain = document.getElementById("start-again");

  const controls = description.controls.map((c) => ({ ...c, element: document.getElementById(c.name) }));
  const tabList = controls
    .filter((c) => c.tabOrder !== undefined)
    .sort((a, b) => a.tabOrder - b.tabOrder)
    .map((c) => c.element);
  const edits = controls.filter((c) => c.kind === "edit").map((c) => c.element);
  const formFontPixels = -description.fontHeight;
  form.style.fontSize = `${formFontPixels}px`;

  let worker = null;
  let constants = null;    // the core's constants, once its first worker is ready
  let busy = false;        // a calculation runs
  let calculation = { fields: [], lastCount: 0 };  // the last one: its fields, the largest n it reached
  let boxReturnFocus = null;

  // The height of a line of text in `element`'s font: ascent and descent.
  const measure = document.createElement("canvas").getContext("2d");
  function lineHeight(element) {
    const style = getComputedStyle(element);
    measure.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    const metrics = measure.measureText("0");
    if (metrics.fontBoundingBoxAscent !== undefined) {
      return Math.ceil(metrics.fontBoundingBoxAscent) + Math.ceil(metrics.fontBoundingBoxDescent);
    }
    const probe = document.createElement("span");
    probe.textContent = "0";
    probe.style.cssText = "position:absolute;visibility:hidden;line-height:normal;font:inherit";
    element.appendChild(probe);
    const height = Math.round(probe.getBoundingClientRect().height);
    probe.remove();
    return height;
  }

  // The browser language's decimal text, for the core to judge.
  function localeDecimalSetting() {
    try {
      const part = new Intl.NumberFormat(navigator.language).formatToParts(1.5).find((p) => p.type === "decimal");
      return part ? part.value : "";
    } catch (error) {
      return "";
    }
  }

  function layOut(scaled) {
    windowElement.style.width = `${description.width}px`;
    exactLine.style.width = `${description.width}px`;
    refinement.style.width = `${description.width}px`;
    windowElement.style.height = `${description.height}px`;
    controls.forEach((c, i) => {
      const [left, top, width, height, fontHeight] = scaled[i];
      const style = c.element.style;
      style.fontSize = `${fontHeight !== 0 ? -fontHeight : formFontPixels}px`;
      style.left = `${left}px`;
      style.top = `${top}px`;
      style.width = `${width}px`;
      style.height = `${c.kind === "edit" ? lineHeight(c.element) + constants.editHeightOverLine : height}px`;
      if (c.kind === "edit") c.element.maxLength = constants.fieldMaxLength;
    });
  }

  function focusControl(element) {
    element.focus();
    if (element.tagName === "INPUT") element.select();
  }

  function startWorker(first) {
    worker = new Worker(workerUrl);
    worker.onmessage = (event) => {
      const message = event.data;
      if (message.type === "ready") {
        if (first) {
          constants = message.constants;
          layOut(message.controls);
          windowElement.classList.remove("starting");
          focusControl(tabList[0]);
          window.simpsReadyAt = performance.now();
        }
        windowElement.dataset.separator = message.separator;
        // What each field takes, in the separator in force: the core's words.
        for (const [control, text] of Object.entries(message.descriptions)) {
          document.getElementById(control).setAttribute("aria-description", text);
        }
        setBusy(false);
      } else if (message.type === "write") {
        document.getElementById(message.control).value = message.text;
      } else if (message.type === "exact") {
        // Known before the engine starts, and kept when the calculation
        // ends with an error or is abandoned: the integral, or why it has none.
        exactLine.textContent = message.summary;
        document.getElementById(constants.resultControl).title = message.summary;
      } else if (message.type === "picture") {
        const svg = new DOMParser().parseFromString(message.svg, "image/svg+xml").documentElement;
        picture.replaceChildren(document.importNode(svg, true));
        refinement.hidden = false;
      } else if (message.type === "row") {
        // The header, then each row as the calculation computes it.
        const header = message.n === 0;
        const row = document.createElement("tr");
        for (const text of message.cells) {
          const cell = document.createElement(header ? "th" : "td");
          if (header) cell.scope = "col";
          cell.textContent = text;
          row.append(cell);
        }
        if (header) table.tHead.replaceChildren(row);
        else table.tBodies[0].append(row);
        calculation.lastCount = Math.max(calculation.lastCount, message.n);
        refinement.hidden = false;
      } else if (message.type === "progress") {
        status.textContent = `n = ${message.n}`;
      } else if (message.type === "answer") {
        setBusy(false);
        if (message.answer.ok) {
          document.getElementById(constants.resultControl).title = message.answer.tooltip;
          exactLine.textContent = message.answer.notes.join("\n");
        } else {
          showBox(message.answer.message);
        }
      }
    };
    worker.onerror = (event) => {
      event.preventDefault();
      showBox(event.message || "The calculator's core did not start.");
    };
    setBusy(true);
    const textHeight = lineHeight(form);
    windowElement.dataset.textHeight = textHeight;
    worker.postMessage({
      type: "start",
      separatorSetting: localeDecimalSetting(),
      design: controls.map((c) => c.design),
      textHeight,
      designTextHeight: description.textHeight,
      pixelsPerInch: description.pixelsPerInch,
    });
  }

  // What the last calculation showed under the window goes when another starts.
  function clearRefinement() {
    exactLine.textContent = "";
    picture.replaceChildren();
    table.tHead.replaceChildren();
    table.tBodies[0].replaceChildren();
    refinement.hidden = true;
  }

  function setBusy(on) {
    busy = on;
    form.setAttribute("aria-busy", on ? "true" : "false");
    windowElement.classList.toggle("busy", on && constants !== null);
    if (!on) status.textContent = "";
  }

  function calculate(sender) {
    sender.focus();
    if (busy) return;
    const texts = edits.map((element) => ({
      control: element.id, text: element.value, full: element.value.length >= constants.fieldMaxLength }));
    setBusy(true);
    clearRefinement();
    calculation = { fields: texts, lastCount: 0 };
    worker.postMessage({ type: "calculate", fields: texts });
  }

  function cancel() {
    worker.terminate();
    setBusy(false);
    showBox(constants.cancelledText);
    startWorker(false);
    // The new worker draws the abandoned calculation's picture again, with the cancel.
    worker.postMessage({ type: "drawCancelled", ...calculation });
  }

  function quit(sender) {
    sender.focus();
    worker.terminate();  // and with it a calculation that runs
    worker = null;
    setBusy(false);
    windowElement.hidden = true;
    exactLine.hidden = true;
    refinement.hidden = true;
    ended.hidden = false;
    startAgain.focus();
  }

  function restart() {
    for (const element of edits) {
      element.value = "";
      element.removeAttribute("title");
    }
    ended.hidden = true;
    clearRefinement();
    exactLine.hidden = false;
    windowElement.hidden = false;
    startWorker(false);
    focusControl(tabList[0]);
  }

  function showBox(text) {
    boxReturnFocus = document.activeElement;
    boxTitle.textContent = description.boxTitle;
    boxText.textContent = text;
    windowElement.inert = true;
    shade.hidden = false;
    boxOk.focus();
  }

  function closeBox() {
    shade.hidden = true;
    windowElement.inert = false;
    if (boxReturnFocus && boxReturnFocus !== document.body) boxReturnFocus.focus();
    boxReturnFocus = null;
  }

  const handlers = { Button1Click: quit, Button2Click: calculate };
  for (const c of controls) {
    if (c.onClick === undefined) continue;
    const handler = handlers[c.onClick];
    c.element.addEventListener("click", () => handler(c.element));
  }

  function moveFocus(from, step) {
    const at = tabList.indexOf(from);
    const next = tabList[(at + step + tabList.length) % tabList.length];
    focusControl(next);
  }

  // The step through the tab order that a key moves the focus by: Tab and
  // Shift+Tab anywhere, the arrows on a button; 0 for any other key.
  function focusStep(event) {
    if (event.altKey || event.ctrlKey || event.metaKey || !tabList.includes(event.target)) return 0;
    if (event.key === "Tab") return event.shiftKey ? -1 : 1;
    if (event.target.tagName !== "BUTTON") return 0;
    if (event.key === "ArrowRight" || event.key === "ArrowDown") return 1;
    if (event.key === "ArrowLeft" || event.key === "ArrowUp") return -1;
    return 0;
  }

  form.addEventListener("keydown", (event) => {
    const step = focusStep(event);
    if (step === 0) return;
    event.preventDefault();
    moveFocus(event.target, step);
  });

  // While a calculation runs the window takes no input but these: Escape
  // abandons the calculation; the keys that move the focus move it; and the
  // button that ends Simps ("ESCI") still takes a click, and Space or Enter
  // while it has the focus, which abandons the calculation too.
  const live = new Set(controls.filter((c) => handlers[c.onClick] === quit).map((c) => c.element));
  const pointerEvents = new Set(["mousedown", "mouseup", "click", "pointerdown"]);
  const keyEvents = new Set(["keydown", "keypress", "keyup"]);
  function passesWhileBusy(event) {
    if (keyEvents.has(event.type) && focusStep(event) !== 0) return true;
    if (!live.has(event.target)) return false;
    if (pointerEvents.has(event.type)) return true;
    return keyEvents.has(event.type) && (event.key === " " || event.key === "Enter");
  }
  const dropped = ["keydown", "keypress", "keyup", "beforeinput", "paste", "cut", "drop",
                   "mousedown", "mouseup", "click", "dblclick", "contextmenu", "pointerdown"];
  for (const type of dropped) {
    document.addEventListener(type, (event) => {
      if (!busy || !windowElement.contains(event.target) || passesWhileBusy(event)) return;
      if (type === "keydown" && event.key === "Escape" && constants !== null) cancel();
      event.preventDefault();
      event.stopImmediatePropagation();
    }, true);
  }

  shade.addEventListener("keydown", (event) => {
    if (event.key === "Enter" || event.key === "Escape") {
      event.preventDefault();
      closeBox();
    } else if (event.key === "Tab") {
      event.preventDefault();
      boxOk.focus();
    }
  });
  boxOk.addEventListener("click", closeBox);
  startAgain.addEventListener("click", restart);

  startWorker(true);
})();
