// SPDX-License-Identifier: GPL-3.0-or-later
// One engine process seen as a queue of jobs: each job sends its lines and ends at the answer it waits for.
import { parseBestmove, parseInfo } from './uci.js';

// The console searches that hold the engine for seconds with no end marker in UCI mode.
const TERMINAL_ONLY = ['think', 'hint', 'bench'];

export class EngineClient {
    // factory() returns a fresh engine with send/onLine/onExit/terminate.
    constructor(factory, { hash = 16 } = {}) {
        this.factory = factory;
        this.hash = hash;
        this.queue = [];
        this.current = null;
        this.logListeners = new Set();
        this.stateListeners = new Set();
        this.ready = false;
        this.restarts = 0;
        this.failed = null;
    }

    onLog(f) {
        this.logListeners.add(f);
    }
    onState(f) {
        this.stateListeners.add(f);
    }
    log(dir, line) {
        for (const f of this.logListeners) f(dir, line);
    }
    changed() {
        for (const f of this.stateListeners) f(this);
    }
    get busy() {
        return !!this.current || this.queue.length > 0;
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
            this.failed = String(e.message || e);
            this.changed();
            return Promise.reject(e);
        }
        this.engine.onLine(line => this.line(line));
        this.engine.onExit(status => this.exited(status));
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

    send(line) {
        this.log('out', line);
        this.engine.send(line);
    }

    line(line) {
        this.log('in', line);
        const job = this.current;
        if (!job) return;
        job.output.push(line);
        if (job.search) {
            const info = parseInfo(line);
            if (info && job.onInfo) job.onInfo(info);
            const best = parseBestmove(line);
            if (best) return this.finish(job, best);
            if (job.stopSent && job.bench && line.startsWith('position ')) this.send('stop');
        } else if (job.until(line, job)) {
            this.finish(job, job.output);
        }
    }

    // An engine that ends once it was ready (a `quit` typed in the dialogue) is started again; one that
    // ends while it starts would only end again.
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

    finish(job, result) {
        if (this.current !== job) return;
        this.current = null;
        job.ok(result);
        this.next();
        this.changed();
    }

    // Adds a job: { lines, until(line) } or { lines, search: true, onInfo }. Returns the job, whose
    // `done` resolves with the output lines (or the bestmove of a search).
    enqueue(spec) {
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
        const job = this.queue.shift();
        this.current = job;
        if (job.cancelled) return this.finish(job, job.search ? { move: null, cancelled: true } : []);
        job.started = performance.now();
        for (const l of job.lines) this.send(l);
    }

    // A console command: resolves with the lines it printed (up to the readyok of an isready after it).
    command(lines) {
        return this.enqueue({ lines: [...lines, 'isready'], until: l => l === 'readyok' }).done;
    }

    // A search: sends position and go; onInfo sees each info line; resolves with { move, ponder }.
    search(position, go, onInfo) {
        return this.enqueue({ lines: [position, go], search: true, onInfo, ponder: /\bponder\b/.test(go) });
    }

    // Ends a search job: a queued one never starts, a running one gets stop.
    stop(job) {
        if (!job) return;
        if (this.current === job) {
            if (!job.stopSent) {
                job.stopSent = true;
                job.stopAt = performance.now();
                this.send('stop');
                this.changed();
            }
        } else if (this.queue.includes(job)) {
            this.queue.splice(this.queue.indexOf(job), 1);
            job.ok({ move: null, cancelled: true });
            this.changed();
        }
    }

    ponderhit(job) {
        if (this.current === job && job.ponder) {
            job.ponder = false;
            this.send('ponderhit');
        }
    }

    setHash(mb) {
        this.hash = mb;
        return this.command([`setoption name Hash value ${mb}`]);
    }

    // A line typed in the dialogue panel. Returns a promise of the lines printed, or rejects with why
    // the line is not sent.
    raw(text) {
        const line = text.trim();
        const word = line.split(/\s+/)[0].toLowerCase();
        if (!line) return Promise.resolve([]);
        if (TERMINAL_ONLY.includes(word))
            return Promise.reject(new Error(`${word} is a search for the terminal; use Analyse, or go movetime N`));
        if (word === 'go') {
            const job = this.enqueue({ lines: [line], search: true, rawSearch: true });
            return job.done.then(() => job.output);
        }
        if (word === 'quit') {
            this.enqueue({ lines: [line], until: () => false });
            return Promise.resolve([]);
        }
        const readies = 1 + (word === 'isready' ? 1 : 0);
        return this.enqueue({
            lines: [line, 'isready'],
            until: (l, job) => l === 'readyok' && ++job.readies >= readies,
            readies: 0,
        }).done;
    }

    // The job the Stop button ends: the running search of any kind.
    get stoppable() {
        return this.current && this.current.search ? this.current : null;
    }
}
