// The keyboard and the pointer as the window takes them. Tab and Shift+Tab
// are the browser's own: the page's elements stand in the window's tab order,
// and the focus leaves the window after its last control and before its
// first. On a button the arrows move the focus through the tab order too.
// While a calculation runs the window takes no input but these: Escape,
// anywhere in the page, abandons the calculation; the keys that move the focus
// move it; and the `live` controls (the button that ends Simps, "ESCI") still
// take a click, and Space or Enter while they have the focus.

function focusControl(element) {
  element.focus();
  if (element.tagName === "INPUT") element.select();
}

function plainKey(event) {
  return !(event.altKey || event.ctrlKey || event.metaKey);
}

// The step through the tab order that an arrow on a button moves the focus
// by; 0 for any other key.
function arrowStep(event, tabList) {
  if (!plainKey(event) || event.target.tagName !== "BUTTON" || !tabList.includes(event.target)) return 0;
  if (event.key === "ArrowRight" || event.key === "ArrowDown") return 1;
  if (event.key === "ArrowLeft" || event.key === "ArrowUp") return -1;
  return 0;
}

function movesFocus(event, tabList) {
  return (event.key === "Tab" && plainKey(event)) || arrowStep(event, tabList) !== 0;
}

// Moves the focus by the arrows in `form`, and, while `isBusy()`, drops every
// other input to `windowElement` but the live controls'; Escape anywhere then
// calls `onEscape`, which says whether it took the key (not while a message
// box is open: Escape closes that).
function installKeys(windowElement, form, tabList, live, isBusy, onEscape) {
  form.addEventListener("keydown", (event) => {
    const step = arrowStep(event, tabList);
    if (step === 0) return;
    event.preventDefault();
    const at = tabList.indexOf(event.target);
    focusControl(tabList[(at + step + tabList.length) % tabList.length]);
  });

  const pointerEvents = new Set(["mousedown", "mouseup", "click", "pointerdown"]);
  const keyEvents = new Set(["keydown", "keypress", "keyup"]);
  function passesWhileBusy(event) {
    if (keyEvents.has(event.type) && movesFocus(event, tabList)) return true;
    if (!live.has(event.target)) return false;
    if (pointerEvents.has(event.type)) return true;
    return keyEvents.has(event.type) && (event.key === " " || event.key === "Enter");
  }
  document.addEventListener("keydown", (event) => {
    if (event.key !== "Escape" || !isBusy() || !onEscape()) return;
    event.preventDefault();
    event.stopImmediatePropagation();
  }, true);
  const dropped = ["keydown", "keypress", "keyup", "beforeinput", "paste", "cut", "drop",
                   "mousedown", "mouseup", "click", "dblclick", "contextmenu", "pointerdown"];
  for (const type of dropped) {
    document.addEventListener(type, (event) => {
      if (!isBusy() || !windowElement.contains(event.target) || passesWhileBusy(event)) return;
      event.preventDefault();
      event.stopImmediatePropagation();
    }, true);
  }
}
