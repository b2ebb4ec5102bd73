// The message box: the title, a stop icon, the text and OK over the window.
// It is modal for the whole page: everything else is inert meanwhile. OK,
// Enter or Escape close it, and the focus goes back where it was.
function messageBox(title) {
  const shade = document.getElementById("box-shade");
  const boxTitle = document.getElementById("box-title");
  const boxText = document.getElementById("box-text");
  const boxOk = document.getElementById("box-ok");
  let returnFocus = null;
  let madeInert = [];

  function close() {
    shade.hidden = true;
    for (const element of madeInert) element.inert = false;
    madeInert = [];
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
    isOpen() {
      return !shade.hidden;
    },
    show(text) {
      if (!shade.hidden) {  // one box at a time: the later text
        boxText.textContent = text;
        return;
      }
      returnFocus = document.activeElement;
      boxTitle.textContent = title;
      boxText.textContent = text;
      madeInert = Array.from(document.body.children).filter((e) => e !== shade && !e.inert);
      for (const element of madeInert) element.inert = true;
      shade.hidden = false;
      boxOk.focus();
    },
  };
}
