// Served over HTTP(S), the page is an app that a browser can install and
// keep for offline use: its manifest and its service worker, beside it. From
// disk it is the one file, and asks for neither.
function offerInstall() {
  if (!location.protocol.startsWith("http")) return;
  const manifest = document.createElement("link");
  manifest.rel = "manifest";
  manifest.href = "manifest.webmanifest";
  document.head.append(manifest);
  if ("serviceWorker" in navigator) {
    navigator.serviceWorker.register("service-worker.js").catch(() => {
      // Without it the page works as before, online.
    });
  }
}
