// SPDX-License-Identifier: GPL-3.0-or-later
// What the page's controllers are given: the state, the engine, the clock, and the redraw to ask for.

/**
 * @typedef {object} Probe what the browser tests read
 * @property {number | null} readyMs
 * @property {{ fen: string, pv: string[], san: string[] }[]} shownPvs
 * @property {string[]} errors
 * @property {number[]} stopLatency
 * @property {{ fen: string, move: string | null, random: boolean }[]} levelMoves the engine's moves at a level's random turns
 */
/**
 * @typedef {object} Ctx
 * @property {import('../state/store.js').State} state
 * @property {import('./client.js').EngineClient} client
 * @property {import('../state/clock.js').Clock} clock
 * @property {() => void} redraw a redraw before the next frame
 * @property {() => void} redrawSoon a redraw at the next frame, for events that come in bursts
 * @property {Probe} probe
 * @property {() => void} save keeps the game across a reload
 */
export {};
