// Laying the window out as the core scales it: each control where the core
// puts it, in its own font or the form's, an edit field as high as its font's
// line and a few pixels more.

const lineMeasure = document.createElement("canvas").getContext("2d");

// The height of a line of text in `element`'s font: ascent and descent.
function lineHeight(element) {
  const style = getComputedStyle(element);
  lineMeasure.font = `${style.fontStyle} ${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
  const metrics = lineMeasure.measureText("0");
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

// Sizes the window as the description says and the elements `below` it to
// its width, and puts each of `controls` where `scaled` says: the core's
// [left, top, width, height, fontHeight] for each (fontHeight 0: the form's
// font, `formFontPixels` high). `constants` are the core's.
function layOut(description, windowElement, below, controls, scaled, formFontPixels, constants) {
  windowElement.style.width = `${description.width}px`;
  for (const element of below) element.style.width = `${description.width}px`;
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
