// SPDX-License-Identifier: GPL-3.0-or-later
// The browser steps of the page for players: a game at the lowest level, a review of a game with a known
// blunder, and a variation made by clicking and kept in the exported PGN. page.test.mjs runs them.
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';

/**
 * @param {{ step: Function, page: any, probe: Function, waitFor: Function, clickMove: Function,
 *   setValue: Function, gameState: Function, fenNow: Function, newGame: Function, shots: string }} t
 */
export async function playerSteps(t) {
    const { step, page, probe, waitFor, clickMove, setValue, gameState, fenNow, newGame, shots } = t;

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

    await step('a variation made by clicking keeps the main line, walks with the keys, and stays in the exported PGN', async () => {
        const exported = async () => {
            await page.click('#tab-setup');
            await page.click('#pgn-export');
            return (await probe(() => document.getElementById('pgn').value)).replace(/\s+/g, ' ');
        };
        await page.click('#tab-setup');
        await setValue('#pgn', '1. e4 e5 2. Nf3 Nc6 3. Bb5 *');
        await page.click('#pgn-import');
        await page.click('#tab-analyse');
        await page.click('#moves button[data-ply="2"]');
        await clickMove({ from: 'b1', to: 'c3' });
        await waitFor(() => document.querySelector('#moves li.variation button.current')?.textContent === '2. Nc3');
        const main = await probe(() => [...document.querySelectorAll('#moves button[data-ply]')].map(b => b.textContent));
        assert.deepEqual(main, ['e4', 'e5', 'Nf3', 'Nc6', 'Bb5'], 'the main line stays');
        await waitFor(() => window.vossikPage.movable() === 'b');
        await clickMove({ from: 'g8', to: 'f6' });
        await waitFor(() => document.querySelector('#moves li.variation button.current')?.textContent === 'Nf6');
        // the arrows move through the game unless a tab has the focus (there they choose the tab)
        await probe(() => /** @type {HTMLElement} */ (document.activeElement).blur());
        await page.keyboard.press('ArrowLeft');
        await page.keyboard.press('ArrowLeft');
        await page.keyboard.press('ArrowRight');
        assert.equal(await probe(() => document.querySelector('#moves .current').textContent), '2. Nc3', 'the keys walk the variation');
        await page.keyboard.press('End');
        assert.equal(await probe(() => document.querySelector('#moves .current').textContent), 'Nf6');
        assert.match(await exported(), /2\. Nf3 \(2\. Nc3 Nf6\) 2\.\.\. Nc6 3\. Bb5 \*/);
        await page.click('#tab-analyse');
        await page.click('#promote');
        const promoted = await exported();
        assert.match(promoted, /2\. Nc3 \(2\. Nf3 Nc6 3\. Bb5\) 2\.\.\. Nf6 \*/);
        await setValue('#pgn', promoted);
        await page.click('#pgn-import');
        assert.equal(await exported(), promoted, 'imported again, the same PGN');
        await page.click('#tab-analyse');
        await page.click('#moves li.variation button');
        await page.click('#delete-move');
        assert.equal(await probe(() => document.querySelectorAll('#moves li.variation').length), 0);
        assert.match(await exported(), /1\. e4 e5 2\. Nc3 Nf6 \*/);
        await page.click('#tab-setup');
    });

    await step('a review of a game with a known blunder: its class, the better move\'s arrow, the reason in words, the PGN', async () => {
        // 3. Nd5 puts the knight where the e6 pawn takes it
        await page.click('#tab-setup');
        await setValue('#pgn', '1. e4 e6 2. Nc3 a6 3. Nd5 exd5 4. exd5 *');
        await page.click('#pgn-import');
        await page.click('#tab-analyse');
        await page.click('#review-game');
        await waitFor(() => document.getElementById('score-game').textContent === 'Score every move' && !document.getElementById('review-w').textContent.includes('…'), null, 20000);
        const nd5 = await probe(() => {
            const b = document.querySelector('#moves button[data-ply="5"]');
            return { text: b.textContent, cls: b.className };
        });
        assert.deepEqual(nd5, { text: 'Nd5??', cls: 'move blunder' });
        const summary = await probe(() => [...document.querySelectorAll('#review-summary tbody tr')].map(r => r.textContent));
        assert.match(summary[0], /^White0?0?1/, summary.join(' | '));
        await page.click('#review-next');
        await waitFor(() => window.vossikPage.game.ply === 5);
        const move = await probe(() => document.getElementById('review-move').textContent);
        assert.match(move, /^3\. Nd5: [+-]\d\.\d\d → -\d\.\d\d · Blunder .* · Better: 3\. \S+/);
        assert.match(await probe(() => document.getElementById('review-why').textContent), /^Nd5 leaves the knight on d5 to be taken: the engine's hung rises from 0 to \d+\.$/);
        const better = /Better: 3\. (\S+)/.exec(move)[1];
        const arrow = (await probe(() => window.vossikPage.shapes())).find(sh => sh.brush === 'green');
        assert.ok(arrow, 'the better move as an arrow');
        const san = new Chess('rnbqkbnr/1ppp1ppp/p3p3/8/4P3/2N5/PPPP1PPP/R1BQKBNR w KQkq - 0 3').move({ from: arrow.orig, to: arrow.dest }).san;
        assert.equal(san, better, 'the arrow is the better move');
        await page.screenshot({ path: `${shots}/desktop-review.png` });
        await page.click('#tab-setup');
        await page.click('#pgn-export');
        const pgn = (await probe(() => document.getElementById('pgn').value)).replace(/\s+/g, ' ');
        assert.match(pgn, new RegExp(`3\\. Nd5\\?\\? \\(3\\. ${better.replace(/[+]/g, '\\+')} \\{ [+-]\\d\\.\\d\\d \\}`));
    });
}
