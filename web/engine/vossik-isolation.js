// SPDX-License-Identifier: GPL-3.0-or-later
// Cross-origin isolation for a page on any static host: isolate() registers
// the page's service worker (vossik-service-worker.js), which answers the
// page's requests with the isolation headers; where the page was loaded
// before the worker served it, it reloads the page, once.
//
//   import {isolate} from './vossik-isolation.js';
//   const {isolated, problem} = await isolate('vossik-service-worker.js');
//   if (isolated) createEngine(); else show(problem);

// The reload that the page is owed: set before it, cleared once the page is
// isolated with no reload to do, so that a page that stays unisolated after
// its reload gets a sentence instead of another reload.
const RELOADED = 'vossik-isolation-reload';
const HEADERS = 'Cross-Origin-Opener-Policy: same-origin and Cross-Origin-Embedder-Policy: require-corp';

export const PROBLEMS = {
    unavailable:
        'This page cannot run its engine here: it needs a service worker, which browsers give only to a page ' +
        `served over HTTPS or from localhost, or the headers ${HEADERS}, so serve it one of those ways.`,
    refused:
        'The browser refused this page its service worker (a setting, or a private window), without which ' +
        `it cannot run its engine here: allow it for this site, or serve the page with ${HEADERS}.`,
    failed:
        "The page's service worker could not be installed (a file of the site may be missing), and without " +
        `it the page cannot run its engine: serve the whole folder, or serve it with ${HEADERS}.`,
    unisolated:
        "The page's service worker did not make it cross-origin isolated, which its engine needs: " +
        `reload the page without bypassing its cache, or serve it with ${HEADERS}.`,
};

function session() {
    try {
        return globalThis.sessionStorage || null;
    } catch {
        return null;  // storage refused
    }
}

// Marks the reload; false when one was done already (or cannot be marked).
/** @param {Storage | null} storage */
function reloadOnce(storage) {
    try {
        if (!storage || storage.getItem(RELOADED)) return false;
        storage.setItem(RELOADED, '1');
        return true;
    } catch {
        return false;
    }
}

/** @param {Storage | null} storage */
function settled(storage) {
    try {
        if (storage) storage.removeItem(RELOADED);
    } catch {}
}

// True once the registration's worker is active, false if it failed to install.
/** @param {ServiceWorkerRegistration} registration @returns {Promise<boolean>} */
function activated(registration) {
    if (registration.active) return Promise.resolve(true);
    const worker = registration.installing || registration.waiting;
    if (!worker) return Promise.resolve(false);
    return new Promise((resolve) => {
        worker.addEventListener('statechange', () => {
            if (worker.state === 'activated') resolve(true);
            else if (worker.state === 'redundant') resolve(false);
        });
    });
}

// Reloads the page; the promise stays pending. Should the browser show this
// document again from its back-forward cache, it reloads again.
/** @returns {Promise<never>} */
function reload() {
    addEventListener('pageshow', (event) => event.persisted && location.reload());
    location.reload();
    return new Promise(() => {});
}

// Resolves {isolated: true} when the page is cross-origin isolated, and
// {isolated: false, problem} (a sentence for the person) when it cannot be;
// it stays pending while the page reloads. workerUrl is the worker's script,
// read against the page's address; the worker's scope is its folder unless
// options.scope says otherwise.
/**
 * @param {string | URL} workerUrl
 * @param {{scope?: string}} [options]
 * @returns {Promise<{isolated: boolean, problem?: string}>}
 */
export async function isolate(workerUrl, options = {}) {
    const storage = session();
    const isolatedNow = globalThis.crossOriginIsolated === true;
    const container = globalThis.isSecureContext && navigator.serviceWorker;
    if (!container) return isolatedNow ? {isolated: true} : {isolated: false, problem: PROBLEMS.unavailable};
    const registering = container.register(workerUrl, options.scope ? {scope: options.scope} : {});
    // Isolated already (by the server's headers, or by the worker serving
    // this page): the worker is registered all the same, for offline use and
    // for the next release, without keeping the page waiting.
    if (isolatedNow) {
        registering.catch(() => {});
        settled(storage);
        return {isolated: true};
    }
    let registration;
    try {
        registration = await registering;
    } catch (error) {
        return {isolated: false, problem: error instanceof TypeError ? PROBLEMS.failed : PROBLEMS.refused};
    }
    if (!(await activated(registration))) return {isolated: false, problem: PROBLEMS.failed};
    // The worker serves the page from the next load on.
    if (!reloadOnce(storage)) return {isolated: false, problem: PROBLEMS.unisolated};
    return reload();
}
