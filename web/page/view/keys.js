// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard: the promotion's pieces, moving through the game, flip, new game, take back, analysis.
/** @typedef {import('../state/store.js').State} State */

/**
 * @param {State} state
 * @param {{ [name: string]: (...args: any[]) => any }} act
 * @param {{ cancelSelection: () => void, click: (id: string) => void, focus: (id: string) => void }} page
 */
export function bindKeys(state, act, page) {
    document.addEventListener('keydown', e => {
        if (state.confirm) {
            if (e.key === 'Escape') {
                e.preventDefault();
                act.confirmNewGame(false);
            }
            return;
        }
        if (state.promotion) {
            const p = e.key.toLowerCase();
            if ('qrbn'.includes(p) && p.length === 1) {
                e.preventDefault();
                return act.choosePromotion(p);
            }
            if (e.key === 'Escape') {
                e.preventDefault();
                return act.closePromotion();
            }
            return;
        }
        const t = /** @type {HTMLElement | null} */ (e.target);
        if (t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA' || t.tagName === 'SELECT')) return;
        if (e.ctrlKey || e.metaKey || e.altKey) return;
        const ply = state.tree.cursor.ply;
        /** @type {Record<string, () => void>} */
        const keys = {
            ArrowLeft: () => act.goTo(ply - 1),
            ArrowRight: () => act.goTo(ply + 1),
            Home: () => act.goTo(0),
            End: () => act.goTo(Infinity),
            f: () => act.flip(),
            n: () => page.click('newgame'),
            Backspace: () => act.takeBack(),
            // not in a game against the engine, which starting an analysis would end
            ' ': () => (state.analysing ? act.stopAnalysis() : (state.mode === 'analyse' || state.over) && act.startAnalysis()),
            Escape: () => page.cancelSelection(),
            m: () => page.focus('move-input'),
        };
        const tabbable = t && t.tagName === 'BUTTON' && (e.key === ' ' || e.key === 'Enter');
        if (keys[e.key] && !tabbable && !(e.key.startsWith('Arrow') && t && t.getAttribute && t.getAttribute('role') === 'tab')) {
            e.preventDefault();
            keys[e.key]();
        }
    });
}
