// Simps's service worker: keeps the page, its manifest and icons, so that
// the page opens and calculates without the network once it has been seen.
// The network comes first (a newer page replaces the kept one); without it
// the kept copy answers. make_page.py writes the version and the files.
"use strict";

const CACHE = "simps-@VERSION@";
const FILES = @FILES@;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((key) => key !== CACHE).map((key) => caches.delete(key))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return;
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      caches.open(CACHE).then((cache) => cache.put(request, copy));
    }
    return response;
  }).catch(() => caches.match(request, { ignoreSearch: true }).then((kept) => {
    if (kept) return kept;
    if (request.mode === "navigate") return caches.match("./");
    return Response.error();
  })));
});
