// What a calculation shows under the window, as the worker sends it: the line
// of what is known exactly, the integrand's picture, the convergence picture,
// and the table of refinements, its header first, then each row as the
// calculation computes it.

// The smallest text the picture draws, in CSS pixels, however narrow the page.
const PICTURE_TEXT_PX = 12;

// Draws `svg`'s text at least PICTURE_TEXT_PX high as it is shown, and widens
// its view box to take in what the larger text needs. Its heading is the
// page's text above it, which wraps.
function fitPictureText(svg) {
  for (const name of ["viewBox", "width", "height"]) svg.dataset[name] ??= svg.getAttribute(name);
  const base = svg.dataset.viewBox;
  const [x0, y0, w0, h0] = base.split(" ").map(Number);
  const texts = Array.from(svg.querySelectorAll("text:not(.heading)"));
  for (const text of texts) text.dataset.size ??= parseFloat(getComputedStyle(text).fontSize);
  // A wider view box draws the text smaller again: until it holds still.
  for (let pass = 0; pass < 10; pass += 1) {
    const shownWidth = svg.getBoundingClientRect().width;
    if (shownWidth === 0) return;
    const perUnit = shownWidth / svg.viewBox.baseVal.width;
    for (const text of texts) {
      text.style.fontSize = `${Math.max(Number(text.dataset.size), (PICTURE_TEXT_PX + 0.05) / perUnit)}px`;
    }
    const used = svg.getBBox();
    const left = Math.min(x0, used.x), top = Math.min(y0, used.y);
    const width = Math.max(x0 + w0, used.x + used.width) - left;
    const height = Math.max(y0 + h0, used.y + used.height) - top;
    const viewBox = `${left} ${top} ${width} ${height}`;
    if (viewBox === svg.getAttribute("viewBox")) return;
    svg.setAttribute("viewBox", viewBox);
    svg.setAttribute("width", width);
    svg.setAttribute("height", height);
  }
}

function refinementView() {
  const exactLine = document.getElementById("exact");
  const refinement = document.getElementById("refinement");
  // Where each picture goes: its image, and the page's text for its heading.
  const pictures = Object.fromEntries(["picture", "convergence"].map((where) => [where, {
    heading: document.getElementById(`${where}-heading`),
    image: document.getElementById(`${where}-image`),
  }]));
  const table = document.getElementById("table");

  return {
    exactLine,
    refinement,
    // What is known exactly, one line each.
    showExact(text) {
      exactLine.textContent = text;
    },
    // Into "picture" (the integrand's) or "convergence".
    showPicture(svgText, where = "picture") {
      const svg = document.importNode(new DOMParser().parseFromString(svgText, "image/svg+xml").documentElement, true);
      // Its title names it, its description describes it: each said once.
      const [title, desc] = ["title", "desc"].map((tag) => svg.querySelector(tag));
      if (title !== null && desc !== null) {
        svg.setAttribute("aria-labelledby", title.id);
        svg.setAttribute("aria-describedby", desc.id);
      }
      pictures[where].image.replaceChildren(svg);
      pictures[where].heading.textContent = svg.querySelector(".heading")?.textContent ?? "";
      refinement.hidden = false;
      fitPictureText(svg);
    },
    // To the page's width, after the window.
    fit() {
      if (refinement.hidden) return;
      for (const { image } of Object.values(pictures)) {
        const svg = image.querySelector("svg");
        if (svg !== null) fitPictureText(svg);
      }
    },
    // The header's cells, or a row's.
    addRow(cells, header) {
      const row = document.createElement("tr");
      for (const text of cells) {
        const cell = document.createElement(header ? "th" : "td");
        if (header) cell.scope = "col";
        cell.textContent = text;
        row.append(cell);
      }
      if (header) table.tHead.replaceChildren(row);
      else table.tBodies[0].append(row);
      refinement.hidden = false;
    },
    // What the last calculation showed goes when another starts.
    clear() {
      exactLine.textContent = "";
      for (const { heading, image } of Object.values(pictures)) {
        image.replaceChildren();
        heading.textContent = "";
      }
      table.tHead.replaceChildren();
      table.tBodies[0].replaceChildren();
      refinement.hidden = true;
    },
    // Hidden while Simps has ended, back when it starts again.
    setEnded(ended) {
      exactLine.hidden = ended;
      refinement.hidden = true;
    },
  };
}
