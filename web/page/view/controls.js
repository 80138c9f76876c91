// SPDX-License-Identifier: GPL-3.0-or-later
// The page's controls bound to the actions: buttons, forms, the options' fields, tabs, the dialogue's console.
import { lineLength } from '../state/game.js';
import { LEVELS, levelOf } from '../state/levels.js';

/** @typedef {import('../state/store.js').State} State */
/** @typedef {import('../state/options.js').Options} Options */

const TABS = Object.freeze(['play', 'analyse', 'setup', 'options']);
const VIEWS = Object.freeze(['attacks', 'hung', 'arrow', 'evalbar', 'hints', 'dialogue', 'playline']);

/** @param {string} id */
const $ = id => /** @type {HTMLInputElement} */ (document.getElementById(id));
/** @param {string} name */
const checked = name => /** @type {HTMLInputElement} */ (document.querySelector(`input[name=${name}]:checked`)).value;

/** The play panel's fields, each in its range or its default. @param {Options} dflt @returns {Partial<Options>} */
function readPlayForm(dflt) {
    /** @param {string} id @param {number} lo @param {number} hi @param {number} d */
    const num = (id, lo, hi, d) => {
        const v = Number($(id).value);
        return Number.isFinite(v) && v >= lo && v <= hi ? v : d;
    };
    return {
        side: /** @type {any} */ (checked('side')),
        tc: /** @type {any} */ (checked('tc')),
        movetime: num('movetime', 0.05, 60, dflt.movetime),
        base: num('base', 0.25, 180, dflt.base),
        inc: num('inc', 0, 60, dflt.inc),
        ponder: $('ponder').checked,
        level: levelOf(Number($('level').value)).level,
    };
}

/** The form's fields from the options, once at the start. @param {Options} o */
export function showOptions(o) {
    /** @type {HTMLInputElement} */ (document.querySelector(`input[name=side][value=${o.side}]`)).checked = true;
    /** @type {HTMLInputElement} */ (document.querySelector(`input[name=tc][value=${o.tc}]`)).checked = true;
    $('movetime').value = String(o.movetime);
    $('base').value = String(o.base);
    $('inc').value = String(o.inc);
    $('ponder').checked = o.ponder;
    const select = $('level');
    select.replaceChildren(...LEVELS.map(l => new Option(`${l.level} · ${l.name}`, String(l.level))));
    select.value = String(levelOf(o.level).level);
    $('hash').value = String(o.hash);
    for (const [k, v] of Object.entries(o.views)) $(`view-${k}`).checked = v;
}

/**
 * @param {State} state
 * @param {{ [name: string]: (...args: any[]) => any }} act
 * @param {{ defaults: Options, raw: (text: string) => Promise<string[]>, note: (text: string) => void, toBottom: () => void }} more
 */
export function bindControls(state, act, more) {
    /** @param {string} id @param {() => void} f */
    const click = (id, f) => $(id).addEventListener('click', f);
    const readPlay = () => act.setPlayOptions(readPlayForm(more.defaults));

    TABS.forEach((t, i) => {
        click(`tab-${t}`, () => act.showTab(t));
        $(`tab-${t}`).addEventListener('keydown', e => {
            const d = e.key === 'ArrowRight' ? 1 : e.key === 'ArrowLeft' ? -1 : 0;
            if (!d) return;
            e.preventDefault();
            e.stopPropagation();
            const n = TABS[(i + d + TABS.length) % TABS.length];
            act.showTab(n);
            $(`tab-${n}`).focus();
        });
    });
    for (const el of document.querySelectorAll('#panel-play input, #panel-play select')) el.addEventListener('change', readPlay);
    $('ponder').addEventListener('change', () => act.setPonder($('ponder').checked));
    $('hash').addEventListener('change', () => act.setHash(Number($('hash').value)));
    for (const k of VIEWS) $(`view-${k}`).addEventListener('change', () => act.setView(k, $(`view-${k}`).checked));

    click('newgame', () => {
        readPlay();
        act.newGameClicked();
    });
    click('resign', () => act.resign());
    click('analyse', () => act.toggleAnalysis());
    click('to-analysis', () => act.toAnalysis());
    click('score-game', () => act.scoreGame());
    click('promote', () => act.promoteVariation());
    click('review-game', () => act.reviewGame());
    click('review-prev', () => act.nextMistake(-1));
    click('review-next', () => act.nextMistake(1));
    click('delete-move', () => act.deleteMove());
    click('nav-first', () => act.goTo(0));
    click('nav-prev', () => act.goTo(state.tree.cursor.ply - 1));
    click('nav-next', () => act.goTo(state.tree.cursor.ply + 1));
    click('nav-last', () => act.goTo(Infinity));
    click('flip', () => act.flip());
    click('takeback', () => act.takeBack());
    click('fen-set', () => act.setUp($('fen').value));
    $('fen').addEventListener('keydown', e => {
        if (e.key === 'Enter') act.setUp($('fen').value);
    });
    click('pgn-export', () => act.showPgn());
    click('pgn-copy', () => {
        const text = act.showPgn();
        $('pgn').value = text;
        $('pgn').select();
        const manual = () => act.pgnMessage('Select the text and copy it.');
        if (navigator.clipboard && window.isSecureContext)
            navigator.clipboard.writeText(text).then(() => act.pgnMessage('Copied.'), manual);
        else manual();
    });
    click('pgn-download', () => download(`vossik-${new Date().toISOString().slice(0, 10)}.pgn`, act.pgnText()));
    click('pgn-import', () => act.loadPgn($('pgn').value));
    $('graph').addEventListener('click', e => {
        const r = $('graph').getBoundingClientRect();
        const n = Math.max(lineLength(state.tree), 1);
        act.goTo(Math.round(((e.clientX - r.left) / r.width) * n));
    });

    // Typed moves (SAN or coordinates), for play from the keyboard.
    $('move-form').addEventListener('submit', e => {
        e.preventDefault();
        const text = $('move-input').value.trim();
        if (text && act.typedMove(text)) $('move-input').value = '';
    });
    $('move-input').addEventListener('input', () => act.clearMoveInput());

    $('console-form').addEventListener('submit', e => {
        e.preventDefault();
        const text = $('console').value;
        $('console').value = '';
        if (!text.trim()) return;
        more.toBottom();
        more.raw(text).catch(err => more.note(err.message));
    });
    return { readPlay };
}

/** @param {string} name @param {string} text */
function download(name, text) {
    const url = URL.createObjectURL(new Blob([text], { type: 'application/x-chess-pgn' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
}
