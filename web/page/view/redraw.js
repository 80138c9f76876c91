// SPDX-License-Identifier: GPL-3.0-or-later
// The one redraw: requests are gathered and the views run once, before the next frame is painted.

/**
 * redraw() draws at the end of the event that asked (a click's result shows at once); redrawSoon() at
 * the next animation frame, for events that come in bursts (info lines, the dialogue, clock ticks).
 * Either way one draw serves every request made before it.
 * @param {() => void} draw
 */
export function createRedraw(draw) {
    let frame = 0;
    let queued = false;
    const run = () => {
        queued = false;
        if (frame) cancelAnimationFrame(frame);
        frame = 0;
        draw();
    };
    return {
        redraw() {
            if (queued) return;
            queued = true;
            queueMicrotask(run);
        },
        redrawSoon() {
            if (!frame && !queued) frame = requestAnimationFrame(run);
        },
    };
}
