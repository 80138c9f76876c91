// SPDX-License-Identifier: GPL-3.0-or-later
// The levels of play: the table in levels.json, which scripts/match.py reads too, with the scores measured for each.
import table from '../levels.json' with { type: 'json' };

/** @typedef {{ opponent: string, games: number, wins: number, draws: number, losses: number, score: number, elo: string }} Measured */
/** @typedef {{ level: number, name: string, depth: number, random: number, margin: number, measured?: Measured[] }} Level */

/** @type {Level[]} */
export const LEVELS = table.levels;
export const TOP_LEVEL = LEVELS[LEVELS.length - 1].level;

/** The level numbered n; the top level for anything else. @param {number} n */
export function levelOf(n) {
    return LEVELS.find(l => l.level === n) || LEVELS[LEVELS.length - 1];
}

/** What the page shows beside a level: its measured scores, one phrase each. @param {Level} level */
export function measuredText(level) {
    const m = level.measured || [];
    if (!m.length) return 'Not measured yet.';
    return `Measured, 30-game matches at 5 s + 0.05 s: ${m.map(r => `${r.score}% against ${r.opponent} (${r.wins}/${r.draws}/${r.losses})`).join('; ')}.`;
}
