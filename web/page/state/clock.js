// SPDX-License-Identifier: GPL-3.0-or-later
// The two clocks of a game: a controller given a time source; a fallen flag is reported, never acted on here.

/**
 * @typedef {object} ClockHooks
 * @property {() => number} now milliseconds, from any fixed origin
 * @property {(ms: number, f: () => void) => () => void} every calls f every ms until the returned stop is called
 * @property {(colour: string) => void} onFlag the side whose time ran out
 * @property {() => void} [onTick] each tick while a clock runs
 */

/**
 * In 'clock' mode each side's time counts down and gains the increment after its move; in 'move' mode
 * the clocks count up the time each side has used.
 * @param {ClockHooks} hooks
 */
export function createClock({ now, every, onFlag, onTick = () => {} }) {
    /** @type {{ mode: 'move' | 'clock', inc: number, w: number, b: number, running: string | null, since: number }} */
    const c = { mode: 'move', inc: 0, w: 0, b: 0, running: null, since: 0 };
    let stopTicks = () => {};

    /** The time on colour's clock now. @param {string} colour */
    const left = colour => {
        const t = colour === 'w' ? c.w : c.b;
        if (c.running !== colour) return t;
        return t + (c.mode === 'clock' ? -1 : 1) * (now() - c.since);
    };
    /** @param {string} colour @param {number} t */
    const set = (colour, t) => (colour === 'w' ? (c.w = t) : (c.b = t));

    function stop() {
        if (c.running) set(c.running, left(c.running));
        c.running = null;
        stopTicks();
        stopTicks = () => {};
    }
    function tick() {
        const colour = c.running;
        if (colour && c.mode === 'clock' && left(colour) <= 0) {
            stop();
            set(colour, 0);
            onFlag(colour);
        }
        onTick();
    }
    return {
        left,
        /** @returns {string | null} */
        running: () => c.running,
        mode: () => c.mode,
        inc: () => c.inc,
        /** Both clocks to base ms (0 for counting up), stopped. @param {'move'|'clock'} mode @param {number} base @param {number} inc */
        reset(mode, base, inc) {
            stop();
            c.mode = mode;
            c.inc = mode === 'clock' ? inc : 0;
            c.w = c.b = mode === 'clock' ? base : 0;
        },
        /** The times left on both clocks, stopped (a game taken up again). @param {number} w @param {number} b */
        set(w, b) {
            stop();
            c.w = w;
            c.b = b;
        },
        /** colour's clock runs, the other's stops. @param {string} colour */
        start(colour) {
            stop();
            c.running = colour;
            c.since = now();
            stopTicks = every(100, tick);
        },
        stop,
        /** After colour moved: its clock stops and gains the increment. @param {string} colour */
        afterMove(colour) {
            stop();
            if (c.mode === 'clock') set(colour, left(colour) + c.inc);
        },
    };
}

/** @typedef {ReturnType<typeof createClock>} Clock */

/** A clock's text: m:ss, with tenths under ten seconds of a countdown. @param {number} ms @param {string} mode */
export function formatClock(ms, mode) {
    const t = Math.max(0, ms);
    const s = Math.floor(t / 1000);
    const m = Math.floor(s / 60);
    const tenths = t < 10000 && mode === 'clock' ? '.' + Math.floor((t % 1000) / 100) : '';
    return `${m}:${String(s % 60).padStart(2, '0')}${tenths}`;
}
