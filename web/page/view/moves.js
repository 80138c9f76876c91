// SPDX-License-Identifier: GPL-3.0-or-later
// The move list: the main line numbered in rows, each variation in brackets below the move it is an
// alternative to (nested ones inside it), the current move marked, the glyphs of NAGs, the result at the end.

/** @typedef {import('../state/store.js').State} State */
/** @typedef {import('../state/game.js').Node} Node */

/** @type {Record<number, string>} */
const GLYPHS = { 1: '!', 2: '?', 3: '!!', 4: '??', 5: '!?', 6: '?!' };

/** "12." or "12…" before the move of node, from the position it was played in. @param {Node} node */
function number(node) {
    const f = /** @type {Node} */ (node.parent).fen.split(' ');
    return { white: f[1] === 'w', no: Number(f[5]) || 1 };
}

/** @param {HTMLElement} ol @param {(id: number) => void} show */
export function createMoves(ol, show) {
    let drawn = '';
    ol.addEventListener('click', e => {
        const b = /** @type {HTMLElement} */ (e.target).closest('button.move[data-id]');
        if (b instanceof HTMLElement) show(Number(b.dataset.id));
    });

    /** @param {State} state */
    function draw(state) {
        const cursor = state.tree.cursor;
        const over = state.over;
        const marks = state.review ? state.review.marks : null;
        const key = [treeKey(state.tree.root), cursor.id, over ? over.text : '', marks ? [...marks].join() : ''].join('|');
        if (key === drawn) return;
        drawn = key;
        /** @param {Node} node @param {boolean} numbered */
        const button = (node, numbered) => {
            const b = document.createElement('button');
            const mark = marks && marks.get(node.id);
            b.className = 'move' + (node === cursor ? ' current' : '') + (mark ? ` ${mark}` : '');
            const glyph = (node.nags || []).map(n => GLYPHS[n] || '').join('') || (mark ? GLYPHS[mark === 'blunder' ? 4 : mark === 'mistake' ? 2 : 6] : '');
            const { white, no } = number(node);
            b.textContent = (numbered ? `${no}${white ? '.' : '…'} ` : '') + node.san + glyph;
            b.dataset.id = String(node.id);
            if (node.comment) b.title = node.comment;
            return b;
        };
        /** The variation starting at v, in brackets, with its own variations nested. @param {Node} v @param {HTMLElement} el */
        const variation = (v, el) => {
            el.append('(');
            let numbered = true;
            for (let n = /** @type {Node | undefined} */ (v); n; n = n.children[0]) {
                el.append(button(n, numbered || number(n).white), ' ');
                numbered = false;
                if (n !== v && /** @type {Node} */ (n.parent).children.length > 1) {
                    for (const s of /** @type {Node} */ (n.parent).children.slice(1)) variation(s, el);
                    numbered = true;
                }
            }
            el.lastChild?.remove();
            el.append(') ');
        };
        const frag = document.createDocumentFragment();
        /** @type {HTMLLIElement | null} */
        let li = null;
        for (let m = state.tree.root.children[0]; m; m = m.children[0]) {
            const { white, no } = number(m);
            if (white || !li) {
                li = document.createElement('li');
                const num = document.createElement('span');
                num.className = 'no';
                num.textContent = `${no}.`;
                li.appendChild(num);
                if (!white) {
                    const gap = document.createElement('span');
                    gap.className = 'move gap';
                    gap.textContent = '…';
                    li.appendChild(gap);
                }
                frag.appendChild(li);
            }
            const b = button(m, false);
            b.dataset.ply = String(m.ply);
            li.appendChild(b);
            const others = /** @type {Node} */ (m.parent).children.slice(1);
            if (others.length) {
                const v = document.createElement('li');
                v.className = 'variation';
                for (const o of others) variation(o, v);
                frag.appendChild(v);
                li = null;
            }
        }
        if (over) {
            const res = document.createElement('li');
            res.className = 'result';
            res.textContent = `${over.result} — ${over.text}`;
            frag.appendChild(res);
        }
        ol.replaceChildren(frag);
        const cur = /** @type {HTMLElement | null} */ (ol.querySelector('.current'));
        if (cur) {
            const top = cur.offsetTop - ol.offsetTop;
            if (top < ol.scrollTop || top > ol.scrollTop + ol.clientHeight - 30) ol.scrollTop = top - ol.clientHeight / 2;
        } else if (cursor.ply === 0) ol.scrollTop = 0;
    }
    return { draw };
}

/** The tree's shape and annotations as a key, so that the list is drawn again only when they change. @param {Node} node */
function treeKey(node) {
    /** @type {string[]} */
    const parts = [];
    /** @param {Node} n */
    const walk = n => {
        parts.push(`${n.id}${(n.nags || []).join(',')}${n.comment ? 'c' : ''}(`);
        n.children.forEach(walk);
        parts.push(')');
    };
    walk(node);
    return parts.join('');
}
