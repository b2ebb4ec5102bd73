// The message box: the title, a stop icon, the text and OK over the window,
// which takes no input meanwhile. OK, Enter or Escape close it, and the focus
// goes back where it was.
function messageBox(windowElement, title) {
  const shade = document.getElementById("box-shade");
  const boxTitle = document.getElementById("box-title");
  const boxText = document.getElementById("box-text");
  const boxOk = document.getElementById("box-ok");
  let returnFocus = null;

  function close() {
    shade.hidden = true;
    windowElement.inert = false;
    if (returnFocus && returnFocus !== document.body) returnFocus.focus();
    returnFocus = null;
  }

  shade.addEventListener("keydown", (event) => {
    if (event.key === "Enter" || event.key === "Escape") {
      event.preventDefault();
      close();
    } else if (event.key === "Tab") {
      event.preventDefault();
      boxOk.focus();
    }
  });
  boxOk.addEventListener("click", close);

  return {
    show(text) {
      returnFocus = document.activeElement;
      boxTitle.textContent = title;
      boxText.textContent = text;
      windowElement.inert = true;
      shade.hidden = false;
      boxOk.focus();
    },
  };
}
