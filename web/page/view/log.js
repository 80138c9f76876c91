// SPDX-License-Identifier: GPL-3.0-or-later
// The engine dialogue: the lines sent and received, the newest appended once a frame, the oldest dropped.
import { LOG_LINES } from '../state/store.js';

/** @typedef {import('../state/store.js').State} State */

/** @param {HTMLElement} el */
export function createLog(el) {
    let drawnTotal = 0;
    let count = 0;

    /** @param {State} state */
    function draw(state) {
        const { lines, total } = state.log;
        if (total === drawnTotal) return;
        const fresh = lines.slice(-Math.min(total - drawnTotal, LOG_LINES));
        drawnTotal = total;
        const atBottom = el.scrollTop + el.clientHeight >= el.scrollHeight - 4;
        const frag = document.createDocumentFragment();
        for (const [dir, line] of fresh) {
            const div = document.createElement('div');
            div.className = `l-${dir}`;
            div.textContent = dir === 'out' ? `> ${line}` : line;
            frag.appendChild(div);
        }
        el.appendChild(frag);
        count += fresh.length;
        for (; count > LOG_LINES; count--) el.firstChild?.remove();
        if (atBottom) el.scrollTop = el.scrollHeight;
    }
    return { draw, toBottom: () => (el.scrollTop = el.scrollHeight) };
}
