// SPDX-License-Identifier: GPL-3.0-or-later
// A move judged by what it cost its mover in winning chances: its class, its accuracy, and each side's summary.
//
// The curve and the accuracy are lichess's published method (https://lichess.org/page/accuracy):
// - winning chances: scalachess core/src/main/scala/eval.scala, WinPercent.winningChances (the
//   multiplier -0.00368208 of lila pull request 11148; centipawns ceiled at +-1000, a mate counted
//   as the ceiling of its side);
// - a move's accuracy from the drop of the mover's win percentage: lila
//   modules/analyse/src/main/AccuracyPercent.scala, fromWinPercents (the fitted exponential, plus 1
//   for the analysis' own uncertainty, within 0..100);
// - a game's accuracy per side: the same file's gameAccuracy, the mean of a volatility-weighted mean
//   (each move weighted by the standard deviation of the win percentages in a window about it,
//   within 0.5..12) and a harmonic mean (scalalib Maths.harmonicMean, each value at least 1).

/** A score from White's view: centipawns, or a mate in N moves (N > 0 White mates, N < 0 Black does). */
/** @typedef {{ cp: number } | { mate: number }} Score */

export const CP_CEILING = 1000;

/** White's winning chances in -1..1 for a score from White's view. @param {Score} score */
export function winningChances(score) {
    const cp = 'mate' in score ? (score.mate > 0 ? CP_CEILING : -CP_CEILING) : Math.max(-CP_CEILING, Math.min(CP_CEILING, score.cp));
    return Math.max(-1, Math.min(1, 2 / (1 + Math.exp(-0.00368208 * cp)) - 1));
}

/** White's win percentage, 0..100. @param {Score} score */
export const winPercent = score => 50 + 50 * winningChances(score);

/** The accuracy of a move from the mover's win percentage before and after it. @param {number} before @param {number} after */
export function moveAccuracy(before, after) {
    if (after >= before) return 100;
    const raw = 103.1668100711649 * Math.exp(-0.04354415386753951 * (before - after)) - 3.166924740191411;
    return Math.max(0, Math.min(100, raw + 1));
}

// The classes by the mover's loss of winning chances (on the -1..1 scale), the largest first. From a
// level position a loss of 0.1 is about half a pawn, 0.2 a pawn and 0.3 about a piece less a pawn
// (1.7 pawns); in a position already won or lost the same material moves the chances far less, so
// a class marks what changes the game's likely result rather than the material alone.
/** @typedef {{ name: string, nag: number, glyph: string, loss: number }} Cls */
/** @type {Cls[]} */
export const CLASSES = [
    // the game's likely result turns: a win becomes a draw or a draw a loss
    { name: 'blunder', nag: 4, glyph: '??', loss: 0.3 },
    // a clear part of the result given away: a pawn's worth from a level game
    { name: 'mistake', nag: 2, glyph: '?', loss: 0.2 },
    // a visible step back that a better move avoided: about half a pawn from a level game
    { name: 'inaccuracy', nag: 6, glyph: '?!', loss: 0.1 },
];
export const CLASS_BY_NAG = Object.fromEntries(CLASSES.map(c => [c.nag, c]));

/**
 * The class of a move by the mover ('w' or 'b') from the scores before and after it, or null for a
 * good one. Where a mate appears or goes, the win-chance ceiling would hide the change, so (as the
 * same analysis does) a forced mate allowed or lost is judged by the centipawns on the other side.
 * @param {'w' | 'b'} mover
 * @param {Score} before
 * @param {Score} after
 * @returns {Cls | null}
 */
export function classify(mover, before, after) {
    const sign = mover === 'w' ? 1 : -1;
    /** @param {Score} s @returns {Score} the score from the mover's side */
    const pov = s => ('mate' in s ? { mate: sign * s.mate } : { cp: sign * s.cp });
    const b = pov(before);
    const a = pov(after);
    const byName = (/** @type {string} */ name) => CLASSES.find(c => c.name === name) || null;
    const bMate = 'mate' in b ? b.mate : null;
    const aMate = 'mate' in a ? a.mate : null;
    const bCp = 'cp' in b ? b.cp : 0;
    const aCp = 'cp' in a ? a.cp : 0;
    if (aMate !== null && aMate < 0 && (bMate === null || bMate > 0)) {
        // a mate against the mover is now forced; from a position already lost it matters less
        if (bMate === null && bCp < -999) return byName('inaccuracy');
        if (bMate === null && bCp < -700) return byName('mistake');
        return byName('blunder');
    }
    if (bMate !== null && bMate > 0 && aMate === null) {
        // the mover had a forced mate and let it go; less so when the game stays won
        if (aCp > 999) return byName('inaccuracy');
        if (aCp > 700) return byName('mistake');
        return byName('blunder');
    }
    if (bMate !== null || aMate !== null) return null;
    const loss = winningChances(b) - winningChances(a);
    return CLASSES.find(c => loss >= c.loss) || null;
}

/** The mover's loss of win percentage over a move (0 when the move gained), for the averages. @param {'w' | 'b'} mover @param {Score} before @param {Score} after */
export function winLoss(mover, before, after) {
    const wb = winPercent(before);
    const wa = winPercent(after);
    return Math.max(0, mover === 'w' ? wb - wa : wa - wb);
}

const mean = (/** @type {number[]} */ xs) => xs.reduce((s, x) => s + x, 0) / xs.length;
const deviation = (/** @type {number[]} */ xs) => {
    const m = mean(xs);
    return Math.sqrt(xs.reduce((s, x) => s + (x - m) ** 2, 0) / xs.length);
};

/**
 * Each side's game accuracy from the scores of the positions (White's view, the first position's
 * before the first move) and the side that made the first move: { w, b }, null for a side with no
 * move.
 * @param {Score[]} scores
 * @param {'w' | 'b'} [firstMover]
 */
export function gameAccuracy(scores, firstMover = 'w') {
    const wins = scores.map(winPercent);
    const moves = wins.length - 1;
    /** @type {{ w: number | null, b: number | null }} */
    const out = { w: null, b: null };
    if (moves < 1) return out;
    const size = Math.max(2, Math.min(8, Math.floor(moves / 10)));
    const windows = [];
    for (let i = 0; i < Math.min(size, wins.length) - 2; i++) windows.push(wins.slice(0, size));
    for (let i = 0; i + size <= wins.length; i++) windows.push(wins.slice(i, i + size));
    if (wins.length < size) windows.push(wins);
    const weights = windows.map(w => Math.max(0.5, Math.min(12, deviation(w))));
    for (const side of /** @type {const} */ (['w', 'b'])) {
        const accs = [];
        /** @type {[number, number][]} */
        const weighted = [];
        for (let i = 0; i < moves && i < weights.length; i++) {
            const mover = (i % 2 === 0) === (firstMover === 'w') ? 'w' : 'b';
            if (mover !== side) continue;
            const acc = side === 'w' ? moveAccuracy(wins[i], wins[i + 1]) : moveAccuracy(100 - wins[i], 100 - wins[i + 1]);
            accs.push(acc);
            weighted.push([acc, weights[i]]);
        }
        if (!accs.length) continue;
        const wsum = weighted.reduce((s, [, w]) => s + w, 0);
        const weightedMean = weighted.reduce((s, [a, w]) => s + a * w, 0) / wsum;
        const harmonic = accs.length / accs.reduce((s, a) => s + 1 / Math.max(1, a), 0);
        out[side] = (weightedMean + harmonic) / 2;
    }
    return out;
}
