// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the engine's output (info, bestmove, attacks, hung) and the chess facts the page derives from it.
import { Chess, validateFen } from 'chess.js';

// Square names in the order of the engine's attack rows: rank 8 first, files a to h.
export const FILES = 'abcdefgh';
export const SQUARES_8_TO_1 = [];
for (let r = 8; r >= 1; r--) for (const f of FILES) SQUARES_8_TO_1.push(f + r);

// Mate scores from the side to move's view are kept as centipawns beyond this bound.
export const MATE = 100000;

// One `info` line: { depth, score: {cp}|{mate}, time, nodes, nps, pv: [coordinate moves] }, or null.
export function parseInfo(line) {
    if (!line.startsWith('info ')) return null;
    const t = line.trim().split(/\s+/);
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
export function parseBestmove(line) {
    const t = line.trim().split(/\s+/);
    if (t[0] !== 'bestmove') return null;
    const move = t[1] && t[1] !== '(none)' ? t[1] : null;
    return { move, ponder: t[2] === 'ponder' && t[3] ? t[3] : null };
}

// The `attacks` display -> { white: {e4: byte}, black: {...} }, or null when it is not complete.
export function parseAttacks(lines) {
    const maps = {};
    for (const colour of ['white', 'black']) {
        const at = lines.indexOf(`${colour} attacks`);
        if (at < 0) return null;
        const map = {};
        for (let row = 0; row < 8; row++) {
            const cells = (lines[at + 1 + row] || '').trim().split(/\s+/);
            if (cells.length !== 8 || !cells.every(c => /^[0-9a-f]{2}$/.test(c))) return null;
            cells.forEach((c, file) => (map[SQUARES_8_TO_1[row * 8 + file]] = parseInt(c, 16)));
        }
        maps[colour] = map;
    }
    return maps;
}

// The attacker count of one attack byte (its low three bits).
export const attackCount = byte => byte & 7;

// `hung value: N` -> N, or null.
export function parseHung(lines) {
    for (const l of lines) {
        const m = /^hung value: (-?\d+)/.exec(l);
        if (m) return Number(m[1]);
    }
    return null;
}

// Each `captures` display in lines -> [[{ from, to, gain }]], one list a display, gains in pawn units.
export function parseCaptures(lines) {
    const lists = [];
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

// A coordinate move as chess.js takes it.
export function uciToMove(uci) {
    const m = /^([a-h][1-8])([a-h][1-8])([nbrq])?$/.exec(uci || '');
    return m && { from: m[1], to: m[2], promotion: m[3] };
}

// Plays a chess.js move and returns it, or null when it is illegal (chess.js throws).
export function tryMove(chess, move) {
    try {
        return chess.move(move);
    } catch {
        return null;
    }
}

// The PV in SAN from fen; `ok` is false when a move of it is not legal there.
export function pvToSan(fen, pv) {
    const chess = new Chess(fen);
    const san = [];
    for (const uci of pv) {
        const m = uciToMove(uci);
        const played = m && tryMove(chess, m);
        if (!played) return { san, ok: false };
        san.push(played.san);
    }
    return { san, ok: true };
}

// A score from the side to move's view as centipawns from White's (mates beyond +-MATE).
export function whiteScore(score, turn) {
    if (!score) return null;
    let v = 'mate' in score ? Math.sign(score.mate || -1) * (MATE + 1000 - Math.abs(score.mate)) : score.cp;
    return turn === 'w' ? v : -v;
}

// A score as a player reads it: +1.25, -0.40, #3, #-2 (from White's view).
export function scoreText(score, turn) {
    if (!score) return '';
    if ('mate' in score) {
        const m = turn === 'w' ? score.mate : -score.mate;
        return score.mate === 0 ? '#0' : `#${m}`;
    }
    const v = (turn === 'w' ? score.cp : -score.cp) / 100;
    return (v > 0 ? '+' : '') + v.toFixed(2);
}

// Why the engine cannot take a FEN, or null when it can: the rules' checks and the engine's limits
// (one king a side, at most 16 pieces a side, the side not to move not in check).
export function fenProblem(fen) {
    const text = fen.trim().replace(/\s+/g, ' ');
    if (!text) return 'The FEN is empty.';
    const fields = text.split(' ');
    if (fields.length === 4) fields.push('0', '1');
    const full = fields.join(' ');
    const check = validateFen(full);
    if (!check.ok) return check.error.replace(/^Invalid FEN: /, '');
    const counts = { w: 0, b: 0 };
    for (const ch of fields[0]) if (/[a-zA-Z]/.test(ch)) counts[ch === ch.toUpperCase() ? 'w' : 'b']++;
    if (counts.w > 16 || counts.b > 16) return 'a side has more than 16 pieces';
    let chess;
    try {
        chess = new Chess(full);
    } catch (e) {
        return String(e.message || e).replace(/^Invalid FEN: /, '');
    }
    const other = chess.turn() === 'w' ? 'b' : 'w';
    const king = chess.findPiece({ type: 'k', color: other })[0];
    if (king && chess.isAttacked(king, chess.turn())) return 'the side not to move is in check';
    return null;
}

// The FEN with four fields completed to six.
export function fullFen(fen) {
    const fields = fen.trim().split(/\s+/);
    if (fields.length === 4) fields.push('0', '1');
    return fields.join(' ');
}
