// SPDX-License-Identifier: GPL-3.0-or-later
// The player's choices: their defaults, and their copy in local storage.

import { TOP_LEVEL } from './levels.js';

const KEY = 'vossik.options';

/**
 * @typedef {object} Views
 * @property {boolean} attacks
 * @property {boolean} hung
 * @property {boolean} arrow
 * @property {boolean} evalbar
 * @property {boolean} hints
 * @property {boolean} dialogue
 * @property {boolean} playline the engine's line and score while a game against it goes on
 */
/**
 * @typedef {object} Options
 * @property {'w'|'b'|'r'} side
 * @property {'move'|'clock'} tc
 * @property {number} movetime seconds per engine move
 * @property {number} base minutes on each clock
 * @property {number} inc seconds added after each move
 * @property {boolean} ponder
 * @property {number} level the level of play (levels.json), the top one at full strength
 * @property {number} hash MB
 * @property {Views} views
 */

/** The browser's local storage, or nothing where it refuses it. */
export function localStore() {
    try {
        return window.localStorage;
    } catch {
        return undefined;
    }
}

/** @returns {Options} */
export function defaults() {
    return {
        side: 'w',
        tc: 'move',
        movetime: 1,
        base: 5,
        inc: 3,
        ponder: false,
        level: TOP_LEVEL,
        hash: 16,
        views: { attacks: true, hung: true, arrow: true, evalbar: true, hints: true, dialogue: true, playline: false },
    };
}

/** @param {Storage | undefined} storage @returns {Options} */
export function loadOptions(storage) {
    const base = defaults();
    try {
        const saved = JSON.parse((storage && storage.getItem(KEY)) || '{}');
        return { ...base, ...saved, views: { ...base.views, ...(saved.views || {}) } };
    } catch {
        return base;
    }
}

/** @param {Storage | undefined} storage @param {Options} options */
export function saveOptions(storage, options) {
    try {
        if (storage) storage.setItem(KEY, JSON.stringify(options));
    } catch {
        // storage may be off (private windows); the choices then last for the visit
    }
}
