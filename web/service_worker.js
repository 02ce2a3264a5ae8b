// Keeps the site for play without the network. The page comes from the network while there is
// one, so that a new version is seen at once, and from the cache when there is none; every
// other file, named by its content, from the cache. A new version is cached whole before it
// takes over, and the last one's cache goes then.
"use strict";
const Files = @FILES@;
const Prefix = "veloran " + self.registration.scope + " ";
const Version = Prefix + "@VERSION@";

// The files the page has just loaded come from the browser's own cache; the page itself is
// asked for anew, as the one that names this version's files.
self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(Version)
    .then((cache) => cache.addAll(Files.map((file) =>
      new Request(file, { cache: file === "./" ? "no-cache" : "default" }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(names
    .filter((name) => name.startsWith(Prefix) && name !== Version)
    .map((name) => caches.delete(name)))));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  // The page, whatever query a link to it carries.
  const url = new URL(request.url);
  const path = url.origin + url.pathname;
  const isPage = request.mode === "navigate" &&
    (path === self.registration.scope || path === self.registration.scope + "index.html");
  if (isPage) {
    event.respondWith(fetch(request).catch(() =>
      caches.open(Version).then((cache) => cache.match("./"))
        .then((page) => page || Response.error())));
    return;
  }
  event.respondWith(caches.open(Version).then((cache) => cache.match(request))
    .then((hit) => hit || fetch(request)));
});
