// SPDX-License-Identifier: GPL-3.0-or-later
// The page's service worker. It answers the site's own requests with the
// cross-origin isolation headers, so that a page served without them (by any
// static host over HTTPS, or from localhost) gets the SharedArrayBuffer that
// the engine needs. Where the site's build put a release and the release's
// files before this text (self.vossikRelease, self.vossikFiles), it also keeps
// those files in a cache of that release and answers from it, so that the
// page and the engine start with no network. A new release fills a cache of
// its own and waits, as the browser has every new worker wait, until no page
// of the old release is open; it then deletes the old cache, so that no page
// ever gets the files of two releases.
'use strict';

const RELEASE = self.vossikRelease || '';
const FILES = self.vossikFiles || [];
// Caches are per origin; the scope keeps two sites on one host apart.
const PREFIX = 'vossik ' + self.registration.scope + ' ';
const CACHE = PREFIX + RELEASE;

const ISOLATION = {
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp',
    'Cross-Origin-Resource-Policy': 'same-origin',
};

self.addEventListener('install', (event) => {
    // All of the release or nothing: a file that fails fails the install,
    // and the worker before this one stays.
    if (RELEASE) {
        event.waitUntil(
            caches.open(CACHE).then((cache) => cache.addAll(FILES.map((file) => new Request(file, {cache: 'reload'})))),
        );
    }
});

self.addEventListener('activate', (event) => {
    event.waitUntil(
        (async () => {
            for (const key of await caches.keys()) {
                if (key.startsWith(PREFIX) && key !== CACHE) await caches.delete(key);
            }
            await self.clients.claim();
        })(),
    );
});

// The response again, with the isolation headers: a new Response, which also
// drops a cached redirect's flag that a navigation may not be answered with.
// Its body is read whole first, so that the fetch event ends with the answer
// (a body passed on as a stream keeps it open until the page has read it all).
async function isolated(response) {
    if (response.type === 'opaque' || response.type === 'opaqueredirect' || response.status === 0) return response;
    const headers = new Headers(response.headers);
    for (const [name, value] of Object.entries(ISOLATION)) headers.set(name, value);
    return new Response(await response.blob(), {status: response.status, statusText: response.statusText, headers});
}

async function answer(request) {
    const cached = RELEASE ? await caches.match(request, {cacheName: CACHE, ignoreSearch: true}) : undefined;
    return isolated(cached || (await fetch(request)));
}

self.addEventListener('fetch', (event) => {
    const request = event.request;
    // Another host's files, and what is not a plain read, go to the network untouched.
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
    event.respondWith(answer(request));
});
