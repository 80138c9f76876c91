// SPDX-License-Identifier: GPL-3.0-or-later
// The chess facts the page needs beside the engine: moves in its notations, PVs as SAN, FENs the engine takes.
import { Chess, validateFen } from 'chess.js';

// Square names in the order of the engine's attack rows: rank 8 first, files a to h.
export const FILES = 'abcdefgh';
export const SQUARES_8_TO_1 = Object.freeze(Array.from({ length: 64 }, (_, i) => FILES[i % 8] + (8 - Math.floor(i / 8))));

// A coordinate move as chess.js takes it.
/** @param {string | null | undefined} uci @returns {{ from: string, to: string, promotion?: string } | null} */
export function uciToMove(uci) {
    const m = /^([a-h][1-8])([a-h][1-8])([nbrq])?$/.exec(uci || '');
    return m && { from: m[1], to: m[2], promotion: m[3] };
}

// Plays a chess.js move and returns it, or null when it is illegal (chess.js throws).
/** @param {Chess} chess @param {{ from: string, to: string, promotion?: string } | string} move */
export function tryMove(chess, move) {
    try {
        return chess.move(move);
    } catch {
        return null;
    }
}

// The PV in SAN from fen; `ok` is false when a move of it is not legal there.
/** @param {string} fen @param {string[]} pv */
export function pvToSan(fen, pv) {
    const chess = new Chess(fen);
    /** @type {string[]} */
    const san = [];
    for (const uci of pv) {
        const m = uciToMove(uci);
        const played = m && tryMove(chess, m);
        if (!played) return { san, ok: false };
        san.push(played.san);
    }
    return { san, ok: true };
}

// Why the engine cannot take a FEN, or null when it can: the rules' checks and the engine's limits
// (one king a side, at most 16 pieces a side, the side not to move not in check).
/** @param {string} fen @returns {string | null} */
export function fenProblem(fen) {
    const text = fen.trim().replace(/\s+/g, ' ');
    if (!text) return 'The FEN is empty.';
    const fields = text.split(' ');
    if (fields.length === 4) fields.push('0', '1');
    const full = fields.join(' ');
    const check = validateFen(full);
    if (!check.ok) return (check.error || 'not a FEN').replace(/^Invalid FEN: /, '');
    const counts = { w: 0, b: 0 };
    for (const ch of fields[0]) if (/[a-zA-Z]/.test(ch)) counts[ch === ch.toUpperCase() ? 'w' : 'b']++;
    if (counts.w > 16 || counts.b > 16) return 'a side has more than 16 pieces';
    let chess;
    try {
        chess = new Chess(full);
    } catch (e) {
        return String((e instanceof Error && e.message) || e).replace(/^Invalid FEN: /, '');
    }
    const other = chess.turn() === 'w' ? 'b' : 'w';
    const king = chess.findPiece({ type: 'k', color: other })[0];
    if (king && chess.isAttacked(king, chess.turn())) return 'the side not to move is in check';
    return null;
}

// The FEN with four fields completed to six.
/** @param {string} fen */
export function fullFen(fen) {
    const fields = fen.trim().split(/\s+/);
    if (fields.length === 4) fields.push('0', '1');
    return fields.join(' ');
}

/** The piece on each square of a FEN's placement ('' for none), by square name. @param {string} placement */
function squaresOf(placement) {
    /** @type {Record<string, string>} */
    const at = {};
    placement.split('/').forEach((rank, r) => {
        let f = 0;
        for (const ch of rank) {
            if (/[1-8]/.test(ch)) f += Number(ch);
            else at[FILES[f++] + (8 - r)] = ch;
        }
    });
    return at;
}

const RIGHTS = Object.freeze([
    { right: 'K', king: 'e1', rook: 'h1', name: 'White' },
    { right: 'Q', king: 'e1', rook: 'a1', name: 'White' },
    { right: 'k', king: 'e8', rook: 'h8', name: 'Black' },
    { right: 'q', king: 'e8', rook: 'a8', name: 'Black' },
]);

/**
 * A FEN the engine takes (fenProblem is null) as the engine reads it: a castling right whose king or
 * rook is not on its home square is dropped, and so is an en-passant square that no double step
 * explains (it must be empty, on the third rank from the side that stepped, with that side's pawn just
 * beyond it). dropped says in words what went.
 * @param {string} fen
 * @returns {{ fen: string, dropped: string[] }}
 */
export function normaliseFen(fen) {
    const f = fullFen(fen.replace(/\s+/g, ' ')).split(' ');
    const at = squaresOf(f[0]);
    /** @type {string[]} */
    const dropped = [];
    let rights = '';
    for (const { right, king, rook, name } of RIGHTS) {
        if (!f[2].includes(right)) continue;
        const k = right === right.toUpperCase() ? 'K' : 'k';
        const r = right === right.toUpperCase() ? 'R' : 'r';
        if (at[king] === k && at[rook] === r) rights += right;
        else dropped.push(`the castling right ${right} (${at[king] !== k ? `no ${name} king on ${king}` : `no ${name} rook on ${rook}`})`);
    }
    let ep = f[3];
    if (ep !== '-') {
        const white = f[1] === 'w';
        const behind = ep[0] + (white ? '5' : '4');
        const pawn = white ? 'p' : 'P';
        const ok = /^[a-h][36]$/.test(ep) && ep[1] === (white ? '6' : '3') && !at[ep] && at[behind] === pawn;
        if (!ok) {
            dropped.push(`the en-passant square ${ep} (no ${white ? 'Black' : 'White'} pawn that has just stepped past it)`);
            ep = '-';
        }
    }
    return { fen: [f[0], f[1], rights || '-', ep, f[4], f[5]].join(' '), dropped };
}
