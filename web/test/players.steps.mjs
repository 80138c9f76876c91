// SPDX-License-Identifier: GPL-3.0-or-later
// The browser steps of the page for players: a game at the lowest level, a review of a game with a known
// blunder, and a variation made by clicking and kept in the exported PGN. page.test.mjs runs them.
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';

/**
 * @param {{ step: Function, page: any, probe: Function, waitFor: Function, clickMove: Function,
 *   setValue: Function, gameState: Function, fenNow: Function, newGame: Function }} t
 */
export async function playerSteps(t) {
    const { step, page, probe, waitFor, clickMove, setValue, gameState, fenNow, newGame } = t;

    await step('a game at the lowest level: random moves that the rule allows, searches to depth 1, then analysis at full depth', async () => {
        await page.click('#tab-play');
        await page.click('input[name=side][value=w]');
        await page.click('input[name=tc][value=move]');
        await setValue('#movetime', '0.1');
        await setValue('#level', '1');
        assert.match(await probe(() => document.getElementById('level-note').textContent), /0% against Stockfish, Skill Level 0 \(0\/0\/30\)/);
        await probe(() => {
            window.vossikPage.levelMoves.length = 0;
            window.vossikSent.length = 0;
        });
        await newGame();
        let rnd = 777;
        const random = n => ((rnd = (rnd * 1103515245 + 12345) % 2147483648), rnd % n);
        for (let i = 0; i < 10; i++) {
            const s = await gameState();
            if (s.over) break;
            const moves = new Chess(await fenNow()).moves({ verbose: true });
            await clickMove(moves[random(moves.length)]);
            await waitFor(n => window.vossikPage.game.over || window.vossikPage.game.moves.length >= n, s.moves.length + 2, 5000);
        }
        const s = await gameState();
        const randoms = await probe(() => window.vossikPage.levelMoves);
        const sent = await probe(() => window.vossikSent.filter(l => l.startsWith('go ')));
        console.log(`     ${s.moves.length} plies, ${randoms.length} random engine moves, ${sent.length} searches`);
        // four engine moves in five are random at level 1: ten with none would come once in ten million games
        assert.ok(randoms.length >= 1);
        for (const r of randoms) {
            assert.ok(s.moves.some((u, i) => i % 2 === 1 && u === r.move), `the random move ${r.move} is in the game`);
        }
        assert.ok(sent.every(l => l.startsWith('go depth 1 movetime ')), sent.join(' | '));
        // a level's depth stays the engine's limit unless the next search sends its own
        await page.click('#tab-analyse');
        await page.click('#to-analysis');
        await page.click('#analyse');
        await waitFor(() => Number(document.getElementById('st-depth').textContent) >= 4, null, 8000);
        await page.click('#analyse');
        await page.click('#tab-play');
        await setValue('#level', '8');
        await page.click('#tab-setup');
    });
}
