// The page as the window: it lays the controls out as the core scales them,
// moves the focus as the window does, hands the fields to the worker on
// "Calcola", writes back what the command writes, shows what the calculation
// shows under the window, and the message box. Every rule of the calculator
// (defaults, conversions, messages, the separator) is the core's; the page
// only carries texts.

const description = JSON.parse(document.getElementById("form-description").textContent);
const workerUrl = URL.createObjectURL(
  new Blob([document.getElementById("worker-source").textContent], { type: "text/javascript" }));

const windowElement = document.getElementById("window");
const form = document.getElementById(description.form);
const status = document.getElementById("status");
const ended = document.getElementById("ended");
const startAgain = document.getElementById("start-again");
const shown = refinementView();
const box = messageBox(windowElement, description.boxTitle);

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

function resultField() {
  return document.getElementById(constants.resultControl);
}

function startWorker(first) {
  worker = new Worker(workerUrl);
  worker.onmessage = (event) => {
    const message = event.data;
    if (message.type === "ready") {
      if (first) {
        constants = message.constants;
        layOut(description, windowElement, [shown.exactLine, shown.refinement], controls, message.controls,
               formFontPixels, constants);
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
      shown.showExact(message.summary);
      resultField().title = message.summary;
    } else if (message.type === "picture") {
      shown.showPicture(message.svg);
    } else if (message.type === "row") {
      shown.addRow(message.cells, message.n === 0);
      calculation.lastCount = Math.max(calculation.lastCount, message.n);
    } else if (message.type === "progress") {
      status.textContent = `n = ${message.n}`;
    } else if (message.type === "answer") {
      setBusy(false);
      if (message.answer.ok) {
        resultField().title = message.answer.tooltip;
        shown.showExact(message.answer.notes.join("\n"));
      } else {
        box.show(message.answer.message);
      }
    }
  };
  worker.onerror = (event) => {
    event.preventDefault();
    box.show(event.message || "The calculator's core did not start.");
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
  windowElement.classList.toggle("busy", on && constants !== null);
  if (!on) status.textContent = "";
}

function calculate(sender) {
  sender.focus();
  if (busy) return;
  const texts = edits.map((element) => ({
    control: element.id, text: element.value, full: element.value.length >= constants.fieldMaxLength }));
  setBusy(true);
  shown.clear();
  calculation = { fields: texts, lastCount: 0 };
  worker.postMessage({ type: "calculate", fields: texts });
}

function cancel() {
  worker.terminate();
  setBusy(false);
  box.show(constants.cancelledText);
  startWorker(false);
  // The new worker draws the abandoned calculation's picture again, with the cancel.
  worker.postMessage({ type: "drawCancelled", ...calculation });
}

// A page cannot end the browser: "ESCI" ends Simps in the page.
function quit(sender) {
  sender.focus();
  worker.terminate();  // and with it a calculation that runs
  worker = null;
  setBusy(false);
  windowElement.hidden = true;
  shown.setEnded(true);
  ended.hidden = false;
  startAgain.focus();
}

function restart() {
  for (const element of edits) {
    element.value = "";
    element.removeAttribute("title");
  }
  ended.hidden = true;
  shown.clear();
  shown.setEnded(false);
  windowElement.hidden = false;
  startWorker(false);
  focusControl(tabList[0]);
}

const handlers = { Button1Click: quit, Button2Click: calculate };
for (const c of controls) {
  if (c.onClick === undefined) continue;
  const handler = handlers[c.onClick];
  c.element.addEventListener("click", () => handler(c.element));
}
const live = new Set(controls.filter((c) => handlers[c.onClick] === quit).map((c) => c.element));
installKeys(windowElement, form, tabList, live, () => busy, () => {
  if (constants !== null) cancel();
});
startAgain.addEventListener("click", restart);

startWorker(true);
