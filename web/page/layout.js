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

// The window's scale on a page `room` CSS pixels wide and `height` high: the
// whole window fits the width, and on a wide screen it grows with it, as far
// as the screen's height leaves it whole.
const WIDE_PAGE = 1280;
function windowScale(description, room, pageWidth, height) {
  const grow = Math.max(1, Math.min(pageWidth / WIDE_PAGE, height / description.height));
  return Math.min(room / description.width, grow);
}

// Scales the window as a whole (its layout and proportions stay) into its
// `frame`, and sizes the elements `below` it to its width; a narrow page has
// narrower margins.
function scaleWindow(description, frame, windowElement, below) {
  const pageWidth = document.documentElement.clientWidth;
  const gap = pageWidth < 600 ? 8 : 24;
  document.body.style.setProperty("--gap", `${gap}px`);
  const scale = windowScale(description, pageWidth - 2 * gap, pageWidth, window.innerHeight - 2 * gap);
  windowElement.style.transform = scale === 1 ? "" : `scale(${scale})`;
  const width = description.width * scale;
  frame.style.width = `${width}px`;
  frame.style.height = `${description.height * scale}px`;
  for (const element of below) element.style.width = `${width}px`;
  // Their text grows with the window, and does not shrink with it.
  document.body.style.setProperty("--grow", Math.max(1, scale));
  return scale;
}

// Sizes the window as the description says, and puts each of `controls` where `scaled` says: the core's
// [left, top, width, height, fontHeight] for each (fontHeight 0: the form's
// font, `formFontPixels` high). `constants` are the core's.
function layOut(description, windowElement, controls, scaled, formFontPixels, constants) {
  windowElement.style.width = `${description.width}px`;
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
