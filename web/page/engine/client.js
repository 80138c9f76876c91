// SPDX-License-Identifier: GPL-3.0-or-later
// One engine process seen as a queue of jobs: each job sends its lines and ends at the answer it waits for.
import { parseBestmove, parseInfo } from './uci.js';

// The console searches that hold the engine for seconds with no end marker in UCI mode.
const TERMINAL_ONLY = Object.freeze(['think', 'hint', 'bench']);

/**
 * @typedef {object} Engine
 * @property {(line: string) => void} send
 * @property {(f: (line: string) => void) => void} onLine
 * @property {(f: (status: number) => void) => void} onExit
 */
/**
 * A job of the queue: its lines, and what ends it (a bestmove for a search, until() for the others).
 * @typedef {object} Job
 * @property {string[]} lines
 * @property {boolean} [search]
 * @property {boolean} [ponder]
 * @property {boolean} [front]
 * @property {(line: string, job: Job) => boolean} [until]
 * @property {((info: any) => void) | undefined} [onInfo]
 * @property {string[]} output
 * @property {boolean} stopSent
 * @property {number} [stopAt]
 * @property {number} [started]
 * @property {boolean} [cancelled]
 * @property {string} [fault] the engine's error for a move of the job's position
 * @property {number} [readies]
 * @property {Promise<any>} done
 * @property {(v: any) => void} ok
 * @property {(e: Error) => void} fail
 * @property {any} [req] the page's request (engine/request.js)
 * @property {any} [handlers]
 */

export class EngineClient {
    // factory() returns a fresh engine with send/onLine/onExit/terminate.
    /** @param {() => Engine} factory @param {{ hash?: number }} [options] */
    constructor(factory, { hash = 16 } = {}) {
        this.factory = factory;
        this.hash = hash;
        /** @type {Job[]} */
        this.queue = [];
        /** @type {Job | null} */
        this.current = null;
        /** @type {Set<(dir: string, line: string) => void>} */
        this.logListeners = new Set();
        /** @type {Set<(client: EngineClient) => void>} */
        this.stateListeners = new Set();
        this.ready = false;
        this.restarts = 0;
        /** @type {string | null} */
        this.failed = null;
        /** @type {Engine | null} */
        this.engine = null;
    }

    /** @param {(dir: string, line: string) => void} f */
    onLog(f) {
        this.logListeners.add(f);
    }
    /** @param {(client: EngineClient) => void} f */
    onState(f) {
        this.stateListeners.add(f);
    }
    /** @param {string} dir @param {string} line */
    log(dir, line) {
        for (const f of this.logListeners) f(dir, line);
    }
    changed() {
        for (const f of this.stateListeners) f(this);
    }
    get searching() {
        return !!(this.current && this.current.search && !this.current.stopSent);
    }

    // Starts the engine; resolves when it has answered uci and isready.
    start() {
        this.ready = false;
        try {
            this.engine = this.factory();
        } catch (e) {
            this.failed = String((e instanceof Error && e.message) || e);
            this.changed();
            return Promise.reject(e);
        }
        const engine = this.engine;
        engine.onLine(line => this.line(line));
        engine.onExit(status => this.exited(status));
        const boot = this.enqueue({
            lines: ['uci', `setoption name Hash value ${this.hash}`, 'isready'],
            until: l => l === 'readyok',
            front: true,
        });
        return boot.done.then(() => {
            this.ready = true;
            this.next();
            this.changed();
        });
    }

    /** @param {string} line */
    send(line) {
        this.log('out', line);
        if (this.engine) this.engine.send(line);
    }

    /** @param {string} line */
    line(line) {
        this.log('in', line);
        const job = this.current;
        if (!job) return;
        job.output.push(line);
        // The engine refused a move of the position the job sent: what it answers now is of another
        // position, so a search is stopped at once and the job's answer is marked as a fault.
        if (line.startsWith('Error, Invalid move') && !job.fault) {
            job.fault = line.trim();
            if (job.search && !job.stopSent) {
                job.stopSent = true;
                this.send('stop');
            }
        }
        if (job.search) {
            const info = parseInfo(line);
            if (info && job.onInfo) job.onInfo(info);
            const best = parseBestmove(line);
            if (best) this.finish(job, best);
        } else if (job.until && job.until(line, job)) {
            this.finish(job, job.output);
        }
    }

    // An engine that ends once it was ready (a `quit` typed in the dialogue) is started again; one that
    // ends while it starts would only end again.
    /** @param {number} status */
    exited(status) {
        const booting = !this.ready;
        this.ready = false;
        const job = this.current;
        this.current = null;
        if (job) job.fail(new Error(`the engine ended (status ${status})`));
        if (booting) {
            this.failed = `the engine ended while it started (status ${status})`;
            this.log('note', this.failed);
            this.changed();
            return;
        }
        this.log('note', `the engine ended (status ${status}); starting it again`);
        this.restarts++;
        this.start();
        this.changed();
    }

    /** @param {Job} job @param {any} result */
    finish(job, result) {
        if (this.current !== job) return;
        this.current = null;
        job.ok(result);
        this.next();
        this.changed();
    }

    // Adds a job: { lines, until(line) } or { lines, search: true, onInfo }. Returns the job, whose
    // `done` resolves with the output lines (or the bestmove of a search).
    /** @param {Partial<Job> & { lines: string[] }} spec @returns {Job} */
    enqueue(spec) {
        /** @type {any} */
        const job = { output: [], stopSent: false, ...spec };
        job.done = new Promise((ok, fail) => {
            job.ok = ok;
            job.fail = fail;
        });
        job.done.catch(() => {});
        if (spec.front) this.queue.unshift(job);
        else this.queue.push(job);
        this.next();
        this.changed();
        return job;
    }

    next() {
        if (this.current || !this.queue.length || !this.engine) return;
        if (!this.ready && !this.queue[0].front) return;
        const job = /** @type {Job} */ (this.queue.shift());
        this.current = job;
        if (job.cancelled) return this.finish(job, job.search ? { move: null, cancelled: true } : []);
        job.started = performance.now();
        for (const l of job.lines) this.send(l);
    }

    // A console command: resolves with the lines it printed (up to the readyok of an isready after it).
    /** @param {string[]} lines @returns {Promise<string[]>} */
    command(lines) {
        return this.commandJob(lines).done;
    }
    // The same as a job, which withdraw() can take back while it waits.
    /** @param {string[]} lines */
    commandJob(lines) {
        return this.enqueue({ lines: [...lines, 'isready'], until: l => l === 'readyok' });
    }

    // A search: sends position and go; onInfo sees each info line; resolves with { move, ponder }.
    /** @param {string} position @param {string} go @param {(info: any) => void} [onInfo] */
    search(position, go, onInfo) {
        return this.enqueue({ lines: [position, go], search: true, onInfo, ponder: /\bponder\b/.test(go) });
    }

    // Ends a job: a queued one never starts (its lines are never sent), a running search gets stop.
    /** @param {Job | null} job */
    stop(job) {
        if (!job) return;
        if (this.current === job) {
            if (!job.stopSent) {
                job.stopSent = true;
                job.stopAt = performance.now();
                this.send('stop');
                this.changed();
            }
        } else this.withdraw(job);
    }

    // Takes back a job that has not started: its lines are never sent.
    /** @param {Job | null} job */
    withdraw(job) {
        if (!job || !this.queue.includes(job)) return;
        this.queue.splice(this.queue.indexOf(job), 1);
        job.cancelled = true;
        job.ok(job.search ? { move: null, cancelled: true } : []);
        this.changed();
    }

    /** @param {Job} job */
    ponderhit(job) {
        if (this.current === job && job.ponder) {
            job.ponder = false;
            this.send('ponderhit');
        }
    }

    /** @param {number} mb */
    setHash(mb) {
        this.hash = mb;
        return this.command([`setoption name Hash value ${mb}`]);
    }

    // A line typed in the dialogue panel. Returns a promise of the lines printed, or rejects with why
    // the line is not sent.
    /** @param {string} text @returns {Promise<string[]>} */
    raw(text) {
        const line = text.trim();
        const word = line.split(/\s+/)[0].toLowerCase();
        if (!line) return Promise.resolve([]);
        if (TERMINAL_ONLY.includes(word))
            return Promise.reject(new Error(`${word} is a search for the terminal; use Analyse, or go movetime N`));
        if (word === 'go') {
            const job = this.enqueue({ lines: [line], search: true });
            return job.done.then(() => job.output);
        }
        if (word === 'quit') {
            this.enqueue({ lines: [line], until: () => false });
            return Promise.resolve([]);
        }
        const readies = 1 + (word === 'isready' ? 1 : 0);
        return this.enqueue({
            lines: [line, 'isready'],
            until: (l, job) => l === 'readyok' && (job.readies = (job.readies || 0) + 1) >= readies,
            readies: 0,
        }).done;
    }
}
