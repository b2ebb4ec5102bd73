// What a calculation shows under the window, as the worker sends it: the line
// of what is known exactly, the picture, and the table of refinements, its
// header first, then each row as the calculation computes it.
function refinementView() {
  const exactLine = document.getElementById("exact");
  const refinement = document.getElementById("refinement");
  const picture = document.getElementById("picture");
  const table = document.getElementById("table");

  return {
    exactLine,
    refinement,
    // What is known exactly, one line each.
    showExact(text) {
      exactLine.textContent = text;
    },
    showPicture(svgText) {
      const svg = new DOMParser().parseFromString(svgText, "image/svg+xml").documentElement;
      picture.replaceChildren(document.importNode(svg, true));
      refinement.hidden = false;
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
      picture.replaceChildren();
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
