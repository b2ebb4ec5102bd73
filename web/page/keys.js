// The keyboard and the pointer as the window takes them. Tab and Shift+Tab
// move the focus through the tab order anywhere, the arrows on a button too.
// While a calculation runs the window takes no input but these: Escape
// abandons the calculation; the keys that move the focus move it; and the
// `live` controls (the button that ends Simps, "ESCI") still take a click, and
// Space or Enter while they have the focus.

function focusControl(element) {
  element.focus();
  if (element.tagName === "INPUT") element.select();
}

// The step through the tab order that a key moves the focus by: Tab and
// Shift+Tab anywhere, the arrows on a button; 0 for any other key.
function focusStep(event, tabList) {
  if (event.altKey || event.ctrlKey || event.metaKey || !tabList.includes(event.target)) return 0;
  if (event.key === "Tab") return event.shiftKey ? -1 : 1;
  if (event.target.tagName !== "BUTTON") return 0;
  if (event.key === "ArrowRight" || event.key === "ArrowDown") return 1;
  if (event.key === "ArrowLeft" || event.key === "ArrowUp") return -1;
  return 0;
}

// Moves the focus by the keys in `form`, and, while `isBusy()`, drops every
// other input to `windowElement` but the live controls'; Escape then calls
// `onEscape`.
function installKeys(windowElement, form, tabList, live, isBusy, onEscape) {
  form.addEventListener("keydown", (event) => {
    const step = focusStep(event, tabList);
    if (step === 0) return;
    event.preventDefault();
    const at = tabList.indexOf(event.target);
    focusControl(tabList[(at + step + tabList.length) % tabList.length]);
  });

  const pointerEvents = new Set(["mousedown", "mouseup", "click", "pointerdown"]);
  const keyEvents = new Set(["keydown", "keypress", "keyup"]);
  function passesWhileBusy(event) {
    if (keyEvents.has(event.type) && focusStep(event, tabList) !== 0) return true;
    if (!live.has(event.target)) return false;
    if (pointerEvents.has(event.type)) return true;
    return keyEvents.has(event.type) && (event.key === " " || event.key === "Enter");
  }
  const dropped = ["keydown", "keypress", "keyup", "beforeinput", "paste", "cut", "drop",
                   "mousedown", "mouseup", "click", "dblclick", "contextmenu", "pointerdown"];
  for (const type of dropped) {
    document.addEventListener(type, (event) => {
      if (!isBusy() || !windowElement.contains(event.target) || passesWhileBusy(event)) return;
      if (type === "keydown" && event.key === "Escape") onEscape();
      event.preventDefault();
      event.stopImmediatePropagation();
    }, true);
  }
}
