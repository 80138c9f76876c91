// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the engine's output: info, bestmove, attacks, hung, captures, and its scores as a player reads them.
import { SQUARES_8_TO_1 } from '../rules.js';

// Mate scores from the side to move's view are kept as centipawns beyond this bound.
export const MATE = 100000;

// One `info` line: { depth, score: {cp}|{mate}, time, nodes, nps, pv: [coordinate moves] }, or null.
/** @param {string} line @returns {{ depth?: number, score?: { cp?: number, mate?: number }, time?: number, nodes?: number, nps?: number, seldepth?: number, multipv?: number, pv?: string[] } | null} */
export function parseInfo(line) {
    if (!line.startsWith('info ')) return null;
    const t = line.trim().split(/\s+/);
    /** @type {Record<string, any>} */
    const info = {};
    for (let i = 1; i < t.length; i++) {
        const k = t[i];
        if (k === 'pv') {
            info.pv = t.slice(i + 1);
            break;
        }
        if (k === 'score') {
            const kind = t[i + 1];
            const v = Number(t[i + 2]);
            if ((kind === 'cp' || kind === 'mate') && Number.isFinite(v)) info.score = { [kind]: v };
            i += 2;
        } else if (['depth', 'time', 'nodes', 'nps', 'seldepth', 'multipv'].includes(k)) {
            const v = Number(t[i + 1]);
            if (Number.isFinite(v)) info[k] = v;
            i += 1;
        }
    }
    return info;
}

// `bestmove X [ponder Y]` -> { move, ponder } (move null for `(none)`), or null for any other line.
/** @param {string} line @returns {{ move: string | null, ponder: string | null } | null} */
export function parseBestmove(line) {
    const t = line.trim().split(/\s+/);
    if (t[0] !== 'bestmove') return null;
    const move = t[1] && t[1] !== '(none)' ? t[1] : null;
    return { move, ponder: t[2] === 'ponder' && t[3] ? t[3] : null };
}

// The `attacks` display -> { white: {e4: byte}, black: {...} }, or null when it is not complete.
/** @param {string[]} lines @returns {{ white: Record<string, number>, black: Record<string, number> } | null} */
export function parseAttacks(lines) {
    /** @type {Record<string, Record<string, number>>} */
    const maps = {};
    for (const colour of ['white', 'black']) {
        const at = lines.indexOf(`${colour} attacks`);
        if (at < 0) return null;
        /** @type {Record<string, number>} */
        const map = {};
        for (let row = 0; row < 8; row++) {
            const cells = (lines[at + 1 + row] || '').trim().split(/\s+/);
            if (cells.length !== 8 || !cells.every(c => /^[0-9a-f]{2}$/.test(c))) return null;
            cells.forEach((c, file) => (map[SQUARES_8_TO_1[row * 8 + file]] = parseInt(c, 16)));
        }
        maps[colour] = map;
    }
    return /** @type {any} */ (maps);
}

// The attacker count of one attack byte (its low three bits).
export const attackCount = (/** @type {number} */ byte) => byte & 7;

// `hung value: N` -> N, or null.
/** @param {string[]} lines */
export function parseHung(lines) {
    for (const l of lines) {
        const m = /^hung value: (-?\d+)/.exec(l);
        if (m) return Number(m[1]);
    }
    return null;
}

// Each `captures` display in lines -> [[{ from, to, gain }]], one list a display, gains in pawn units.
/** @param {string[]} lines */
export function parseCaptures(lines) {
    /** @type {{ from: string, to: string, gain: number }[][]} */
    const lists = [];
    /** @type {{ from: string, to: string, gain: number }[] | null} */
    let list = null;
    for (const l of lines) {
        if (l.startsWith('generating captures')) lists.push((list = []));
        else if (list) {
            const m = /^ ([a-h][1-8])([a-h][1-8])[nbrq]? \((-?\d+)\)$/.exec(l);
            if (m) list.push({ from: m[1], to: m[2], gain: Number(m[3]) });
            else list = null;
        }
    }
    return lists;
}

// A score from the side to move's view as centipawns from White's (mates beyond +-MATE).
/** @param {{ cp?: number, mate?: number } | undefined} score @param {string} turn */
export function whiteScore(score, turn) {
    if (!score) return null;
    const v = score.mate !== undefined ? Math.sign(score.mate || -1) * (MATE + 1000 - Math.abs(score.mate)) : (score.cp ?? 0);
    return turn === 'w' ? v : -v;
}

// A score as a player reads it: +1.25, -0.40, #3, #-2 (from White's view).
/** @param {{ cp?: number, mate?: number } | undefined} score @param {string} turn */
export function scoreText(score, turn) {
    if (!score) return '';
    if (score.mate !== undefined) {
        const m = turn === 'w' ? score.mate : -score.mate;
        return score.mate === 0 ? '#0' : `#${m}`;
    }
    const cp = score.cp ?? 0;
    const v = (turn === 'w' ? cp : -cp) / 100;
    return (v > 0 ? '+' : '') + v.toFixed(2);
}
