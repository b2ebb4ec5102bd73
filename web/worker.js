// The page's worker: the calculator's core (SimpsCore and its WebAssembly,
// simpsCoreWasmGzip, above in the same script) on the worker's one thread.
// It answers the page's messages:
//   {type: "start", separatorSetting, design, textHeight, designTextHeight, pixelsPerInch}
//     -> {type: "ready", separator, descriptions, constants, controls}
//   {type: "calculate", fields: [{control, text, full}, ...]}
//     -> {type: "write", control, text} for each field the command writes, as it writes it,
//        {type: "exact", summary} once the inputs are read, before the engine starts,
//        {type: "picture", svg} then, and again once the calculation has ended,
//        {type: "convergence", svg} after each row, and again once it has ended,
//        {type: "row", cells, n} for the table's header (n = 0) and each row as it is computed,
//        {type: "progress", n} for each new subinterval count,
//        {type: "answer", answer}
//   {type: "drawCancelled", fields, lastCount} (to a new worker, after a calculation was abandoned)
//     -> {type: "picture", svg} with the cancel message
"use strict";

async function coreWasm() {
  const packed = Uint8Array.from(atob(simpsCoreWasmGzip), (c) => c.charCodeAt(0));
  const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream("gzip"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

const simpsCore = coreWasm().then((wasmBinary) => SimpsCore({
  wasmBinary,
  onFieldWritten: (control, text) => postMessage({ type: "write", control, text }),
  onExactKnown: (summary) => postMessage({ type: "exact", summary }),
  onTableRow: (cells, n) => postMessage({ type: "row", cells: JSON.parse(cells), n }),
  onPicture: (svg) => postMessage({ type: "picture", svg }),
  onConvergence: (svg) => postMessage({ type: "convergence", svg }),
  onProgress: (n) => {
    postMessage({ type: "progress", n });
    return true;
  },
}));
// A core that does not start is the worker's error, which the page reports.
simpsCore.catch((error) => setTimeout(() => { throw error; }));

function call(core, name, argTypes, args) {
  return JSON.parse(core.ccall(name, "string", argTypes, args));
}

function start(core, request) {
  const { separator, descriptions } = call(core, "SimpsUseSeparatorSetting", ["string"], [request.separatorSetting]);
  const constants = call(core, "SimpsConstants", [], []);
  const numbers = new Array(8).fill("number");
  const controls = request.design.map((d) =>
    call(core, "SimpsScaleControl", numbers,
         [...d, request.textHeight, request.designTextHeight, request.pixelsPerInch]));
  postMessage({ type: "ready", separator, descriptions, constants, controls });
}

function setFields(core, fields) {
  for (const field of fields) {
    core.ccall("SimpsSetField", "number", ["string", "string", "number"],
               [field.control, field.text, field.full ? 1 : 0]);
  }
}

function calculate(core, request) {
  setFields(core, request.fields);
  postMessage({ type: "answer", answer: call(core, "SimpsCalculate", [], []) });
}

function drawCancelled(core, request) {
  setFields(core, request.fields);
  core.ccall("SimpsDrawCancelled", null, ["number"], [request.lastCount]);
}

onmessage = (event) => {
  simpsCore.then((core) => {
    if (event.data.type === "start") start(core, event.data);
    else if (event.data.type === "calculate") calculate(core, event.data);
    else if (event.data.type === "drawCancelled") drawCancelled(core, event.data);
  });
};
