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
  const fields = new Map(controls.filter((c) => c.role !== undefined).map((c) => [c.role, c.element]));
  const formFontPixels = -description.fontHeight;
  form.style.fontSize = `${formFontPixels}px`;

  let worker = null;
  let limits = null;       // the core's limits, once its first worker is ready
  let busy = false;        // a calculation runs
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
    windowElement.style.height = `${description.height}px`;
    controls.forEach((c, i) => {
      const [left, top, width, height, fontHeight] = scaled[i];
      const style = c.element.style;
      style.fontSize = `${fontHeight !== 0 ? -fontHeight : formFontPixels}px`;
      style.left = `${left}px`;
      style.top = `${top}px`;
      style.width = `${width}px`;
      style.height = `${c.kind === "edit" ? lineHeight(c.element) + limits.editHeightOverLine : height}px`;
      if (c.kind === "edit") c.element.maxLength = limits.fieldMaxLength;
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
          limits = message.limits;
          layOut(message.controls);
          windowElement.classList.remove("starting");
          focusControl(tabList[0]);
          window.simpsReadyAt = performance.now();
        }
        windowElement.dataset.separator = message.separator;
        setBusy(false);
      } else if (message.type === "write") {
        fields.get(message.role).value = message.text;
      } else if (message.type === "progress") {
        status.textContent = `n = ${message.n}`;
      } else if (message.type === "answer") {
        setBusy(false);
        if (message.answer.ok) fields.get("result").title = message.answer.tooltip;
        else showBox(message.answer.message);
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

  function setBusy(on) {
    busy = on;
    form.setAttribute("aria-busy", on ? "true" : "false");
    windowElement.classList.toggle("busy", on && limits !== null);
    if (!on) status.textContent = "";
  }

  function calculate(sender) {
    sender.focus();
    if (busy) return;
    const texts = [];
    for (const [role, element] of fields) {
      if (role === "result") continue;
      texts.push({ role, text: element.value, full: element.value.length >= limits.fieldMaxLength });
    }
    setBusy(true);
    worker.postMessage({ type: "calculate", fields: texts });
  }

  function cancel() {
    worker.terminate();
    setBusy(false);
    showBox(limits.cancelledText);
    startWorker(false);
  }

  function quit(sender) {
    sender.focus();
    worker.terminate();
    worker = null;
    windowElement.hidden = true;
    ended.hidden = false;
    startAgain.focus();
  }

  function restart() {
    for (const element of fields.values()) {
      element.value = "";
      element.removeAttribute("title");
    }
    ended.hidden = true;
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

  form.addEventListener("keydown", (event) => {
    if (busy || event.altKey || event.ctrlKey || event.metaKey) return;
    const target = event.target;
    if (!tabList.includes(target)) return;
    let step = 0;
    if (event.key === "Tab") step = event.shiftKey ? -1 : 1;
    else if (target.tagName === "BUTTON" && (event.key === "ArrowRight" || event.key === "ArrowDown")) step = 1;
    else if (target.tagName === "BUTTON" && (event.key === "ArrowLeft" || event.key === "ArrowUp")) step = -1;
    if (step === 0) return;
    event.preventDefault();
    moveFocus(target, step);
  });

  // While a calculation runs the window takes no input but Escape, which
  // abandons the calculation.
  const dropped = ["keydown", "keypress", "keyup", "beforeinput", "paste", "cut", "drop",
                   "mousedown", "mouseup", "click", "dblclick", "contextmenu", "pointerdown"];
  for (const type of dropped) {
    document.addEventListener(type, (event) => {
      if (!busy || !windowElement.contains(event.target)) return;
      if (type === "keydown" && event.key === "Escape" && limits !== null) cancel();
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
