#!/usr/bin/env node
// Load on `quillet serve` without a browser: IDLE editors that said hello and wait, and
// TYPING editors that each act every 200 ms on a 20 KB document as the page's element does
// (mostly `input insertText`, now and then a `select`, a click of Bold, and the Hyperlink
// dialog opened and closed with Escape). Prints the key-to-state latency (a key sent to the
// `state` that shows its edit) and the server's CPU, resident memory, threads and open files.
// usage: node bench/scripts/load.mjs [--quillet PATH] [--idle N] [--typing M] [--seconds S]
//          [--bytes N] [--idle-bytes N] [--interval MS] [--url URL --pid PID]
//   (PATH defaults to build-release/apps/quillet/quillet, started with a configuration whose
//   session and per-address limits fit the run; --url measures a server already running)
import { spawn } from 'node:child_process';
import { randomFillSync } from 'node:crypto';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import net from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const sourceRoot = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const { values: options } = parseArgs({
  options: {
    quillet: { type: 'string', default: join(sourceRoot, 'build-release/apps/quillet/quillet') },
    url: { type: 'string' },
    pid: { type: 'string' },
    idle: { type: 'string', default: '100' },
    typing: { type: 'string', default: '10' },
    seconds: { type: 'string', default: '30' },
    bytes: { type: 'string', default: String(20 * 1024) },
    'idle-bytes': { type: 'string', default: String(2 * 1024) },
    interval: { type: 'string', default: '200' },
    'open-at-once': { type: 'string', default: '16' },
  },
});
const idleCount = Number(options.idle);
const typingCount = Number(options.typing);
const interval = Number(options.interval);
const ANSWER_MS = 10000;  // an action unanswered this long counts as failed

// --- a WebSocket client over a plain socket: text frames, masked as a client must; pings
// answered (the server pings an idle connection and closes one that does not answer).

class Socket {
  static open(url, secret) {
    const address = new URL(url);
    const key = Buffer.from(randomFillSync(new Uint8Array(16))).toString('base64');
    return new Promise((done, fail) => {
      const tcp = net.connect(Number(address.port), address.hostname);
      tcp.setNoDelay(true);
      let head = Buffer.alloc(0);
      const onData = (chunk) => {
        head = Buffer.concat([head, chunk]);
        const end = head.indexOf('\r\n\r\n');
        if (end < 0) return;
        tcp.off('data', onData);
        tcp.off('error', fail);
        if (!/^HTTP\/1\.1 101 /.test(head.toString('latin1', 0, end))) {
          tcp.destroy();
          fail(new Error(`upgrade refused: ${head.toString('latin1', 0, end).split('\r\n')[0]}`));
          return;
        }
        done(new Socket(tcp, head.subarray(end + 4)));
      };
      tcp.on('data', onData);
      tcp.on('error', fail);
      tcp.write(`GET /ws?secret=${secret} HTTP/1.1\r\nHost: ${address.host}\r\n` +
        `Origin: ${address.origin}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n` +
        `Sec-WebSocket-Key: ${key}\r\nSec-WebSocket-Version: 13\r\n\r\n`);
    });
  }

  constructor(tcp, rest) {
    this.tcp = tcp;
    this.input = Buffer.alloc(0);
    this.parts = [];
    this.waiters = [];
    this.closed = false;
    this.onMessage = () => {};
    tcp.on('data', (chunk) => this.read(chunk));
    tcp.on('close', () => {
      this.closed = true;
      for (const waiter of this.waiters.splice(0)) waiter.fail(new Error('connection closed'));
    });
    tcp.on('error', () => {});
    if (rest.length) this.read(rest);
  }

  read(chunk) {
    this.input = this.input.length ? Buffer.concat([this.input, chunk]) : chunk;
    for (;;) {
      if (this.input.length < 2) return;
      const opcode = this.input[0] & 0x0f;
      const final = (this.input[0] & 0x80) !== 0;
      let length = this.input[1] & 0x7f;
      let at = 2;
      if (length === 126) {
        if (this.input.length < 4) return;
        length = this.input.readUInt16BE(2);
        at = 4;
      } else if (length === 127) {
        if (this.input.length < 10) return;
        length = Number(this.input.readBigUInt64BE(2));
        at = 10;
      }
      if (this.input.length < at + length) return;
      const payload = this.input.subarray(at, at + length);
      this.input = this.input.subarray(at + length);
      if (opcode === 0x9) this.frame(0xa, payload);
      else if (opcode === 0x8) this.close();
      else if (opcode === 0x1 || opcode === 0x0) {
        this.parts.push(payload);
        if (final) this.deliver(Buffer.concat(this.parts).toString('utf8'));
        if (final) this.parts = [];
      }
    }
  }

  deliver(text) {
    const message = JSON.parse(text);
    this.onMessage(message);
    this.waiters = this.waiters.filter((waiter) => !waiter.matches(message) || waiter.done(message));
  }

  frame(opcode, payload) {
    if (this.closed) return;
    const mask = randomFillSync(Buffer.alloc(4));
    const length = payload.length;
    const head = length < 126 ? Buffer.from([0x80 | opcode, 0x80 | length])
      : length < 65536 ? Buffer.from([0x80 | opcode, 0x80 | 126, length >> 8, length & 0xff])
        : Buffer.concat([Buffer.from([0x80 | opcode, 0x80 | 127]),
          (() => { const size = Buffer.alloc(8); size.writeBigUInt64BE(BigInt(length)); return size; })()]);
    const body = Buffer.from(payload);
    for (let i = 0; i < body.length; ++i) body[i] ^= mask[i & 3];
    this.tcp.write(Buffer.concat([head, mask, body]));
  }

  send(message) {
    this.frame(0x1, Buffer.from(JSON.stringify(message), 'utf8'));
  }

  // The first message from now on that matches; fails after ms.
  next(matches, ms = ANSWER_MS) {
    return new Promise((done, fail) => {
      const timer = setTimeout(() => {
        this.waiters = this.waiters.filter((waiter) => waiter !== entry);
        fail(new Error('no answer'));
      }, ms);
      const entry = {
        matches,
        done: (message) => { clearTimeout(timer); done(message); return false; },
        fail: (error) => { clearTimeout(timer); fail(error); },
      };
      this.waiters.push(entry);
    });
  }

  close() {
    if (this.closed) return;
    this.frame(0x8, Buffer.from([0x03, 0xe8]));
    this.closed = true;
    this.tcp.end();
  }
}

// --- the document and the editors

const WORDS = ('the editor keeps each paragraph of the document as the person wrote it with ' +
  'headings lists links and pictures where a page would otherwise hold a plain text area').split(' ');

function documentOf(bytes) {
  let html = '';
  for (let n = 0; html.length < bytes; ++n) {
    const words = Array.from({ length: 40 }, (_, i) => WORDS[(n * 7 + i * 3) % WORDS.length]);
    words[5] = `<b>${words[5]}</b>`;
    words[17] = `<a href="https://example.com/${n}">${words[17]}</a>`;
    words[29] = `<i>${words[29]}</i>`;
    html += `<p>Paragraph ${n}: ${words.join(' ')}.</p>\n`;
  }
  return html;
}

async function openEditor(url, secret, value) {
  const socket = await Socket.open(url, secret);
  const ready = socket.next((m) => m.type === 'ready' || m.type === 'error');
  socket.send({ type: 'hello', params: {}, value });
  const answer = await ready;
  if (answer.type !== 'ready') throw new Error(`hello answered ${JSON.stringify(answer)}`);
  return socket;
}

// Opens count editors, at most atOnce at a time.
async function openMany(count, atOnce, open) {
  const sockets = [];
  let next = 0;
  let failures = 0;
  let firstError = '';
  const worker = async () => {
    while (next < count) {
      next += 1;
      try {
        sockets.push(await open());
      } catch (error) {
        failures += 1;
        firstError ||= error.message;
      }
    }
  };
  await Promise.all(Array.from({ length: Math.min(atOnce, count) }, worker));
  return { sockets, failures, firstError };
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// One typing editor: a tick every interval ms until stopAt. Keys are timed to the state
// that says the document changed (`edited`); every 10th tick a select at the caret, every
// 25th a click of Bold, every 100th the Hyperlink dialog opened and closed with Escape.
async function type(socket, stopAt, latencies, counts) {
  let selection = null;
  socket.onMessage = (m) => {
    if (m.type === 'state' && m.selection?.focus) selection = m.selection;
    if (m.type === 'error') counts.errors += 1;
    if (m.type === 'value' && m.req === undefined) counts.pushes += 1;
  };
  let due = performance.now();
  for (let tick = 1; performance.now() < stopAt; ++tick) {
    try {
      if (tick % 100 === 50) {
        const shown = socket.next((m) => m.type === 'state' && m.forms?.some((f) => f.name === 'frmHyperlink'));
        socket.send({ type: 'click', key: 'Hyperlink' });
        const form = (await shown).forms.find((f) => f.name === 'frmHyperlink');
        const closed = socket.next((m) => m.type === 'state' && m.forms && !m.forms.some((f) => f.name === 'frmHyperlink'));
        socket.send({ type: 'form', form: form.id, action: 'escape' });
        await closed;
        counts.dialogs += 1;
      } else if (tick % 25 === 0) {
        socket.send({ type: 'click', key: 'Bold' });
        counts.clicks += 1;
      } else if (tick % 10 === 0 && selection) {
        const [node, offset] = selection.focus;
        const point = [node, Math.max(0, offset - 1)];
        socket.send({ type: 'select', anchor: point, focus: point });
        counts.selects += 1;
      } else {
        const edited = socket.next((m) => m.type === 'state' && m.edited === true);
        const sent = performance.now();
        if (tick % 40 === 0) socket.send({ type: 'input', op: 'insertParagraph' });
        else socket.send({ type: 'input', op: 'insertText', text: tick % 6 === 0 ? ' ' : 'abcdefghij'[tick % 10] });
        await edited;
        latencies.push(performance.now() - sent);
      }
    } catch {
      counts.failed += 1;
      if (socket.closed) return;
    }
    due += interval;
    const wait = due - performance.now();
    if (wait > 0) await sleep(wait);
    else counts.late += 1;
  }
}

// --- the server process

const TICKS_PER_SECOND = 100;  // USER_HZ on Linux

function processFigures(pid) {
  if (!pid) return null;
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    const status = readFileSync(`/proc/${pid}/status`, 'utf8');
    const kib = (name) => Number(new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(status)?.[1] ?? 0);
    return {
      cpuSeconds: (Number(fields[11]) + Number(fields[12])) / TICKS_PER_SECOND,
      rssMiB: kib('VmRSS') / 1024,
      peakMiB: kib('VmHWM') / 1024,
      threads: kib('Threads'),
      files: readdirSync(`/proc/${pid}/fd`).length,
    };
  } catch {
    return null;
  }
}

async function startServer(binary, sessions) {
  if (!existsSync(binary)) {
    console.error(`load: no quillet at ${binary}; build a Release tree first ` +
      '(scripts/build build-release -DCMAKE_BUILD_TYPE=Release) or pass --quillet or --url');
    process.exit(2);
  }
  const dir = mkdtempSync(join(tmpdir(), 'quillet-load-'));
  writeFileSync(join(dir, 'serve.xml'), '<quillet-serve>\n' +
    `  <limits max-sessions="${sessions}" max-connections-per-address="${sessions + 64}"/>\n` +
    '</quillet-serve>\n');
  const child = spawn(binary, ['serve', '--port', '0', '--config', join(dir, 'serve.xml')], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const exited = new Promise((done) => child.on('exit', (code, signal) => done(code ?? signal)));
  const url = await new Promise((done, fail) => {
    let output = '';
    child.stdout.setEncoding('utf8').on('data', (chunk) => {
      output += chunk;
      const match = /Quillet serving (http:\/\/\S+\/)/.exec(output);
      if (match) done(match[1]);
    });
    child.on('exit', () => fail(new Error(`quillet serve ended:\n${output}`)));
  });
  return {
    url,
    pid: child.pid,
    async stop() {
      child.kill('SIGTERM');
      const status = await exited;
      rmSync(dir, { recursive: true, force: true });
      return status;
    },
  };
}

const percentile = (sorted, p) =>
  sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))] : NaN;

// --- the run

const server = options.url
  ? { url: options.url, pid: options.pid ? Number(options.pid) : null, stop: async () => 0 }
  : await startServer(options.quillet, idleCount + typingCount + 16);
const page = await (await fetch(server.url)).text();
const secret = /name="quillet-secret" content="([0-9a-f]+)"/.exec(page)?.[1];
if (!secret) {
  console.error('load: the page carries no quillet-secret (a server that takes secrets is needed)');
  process.exit(2);
}
const show = (label, figures) => {
  if (!figures) return;
  console.log(`  ${label}: RSS ${figures.rssMiB.toFixed(0)} MiB, ${figures.threads} threads, ` +
    `${figures.files} open files`);
};
// The per-process limits that bound sessions: open files (a connection each) and threads.
const limitsOf = (pid) => {
  try {
    const text = readFileSync(`/proc/${pid}/limits`, 'utf8');
    const soft = (name) => new RegExp(`^${name}\\s+(\\S+)`, 'm').exec(text)?.[1] ?? '?';
    return `open files ${soft('Max open files')}, processes ${soft('Max processes')}, ` +
      `stack ${soft('Max stack size')} B`;
  } catch {
    return 'limits unknown';
  }
};
console.log(`server ${server.url} (pid ${server.pid ?? 'unknown'}; ${limitsOf(server.pid)}); ` +
  `threads-max ${readFileSync('/proc/sys/kernel/threads-max', 'utf8').trim()}, ` +
  `pid_max ${readFileSync('/proc/sys/kernel/pid_max', 'utf8').trim()}, ` +
  `max_map_count ${readFileSync('/proc/sys/vm/max_map_count', 'utf8').trim()}`);
const empty = processFigures(server.pid);
show('before', empty);

let status = 0;
const opened = [];
try {
  const idleValue = documentOf(Number(options['idle-bytes']));
  let start = performance.now();
  const idle = await openMany(idleCount, Number(options['open-at-once']),
    () => openEditor(server.url, secret, idleValue));
  opened.push(...idle.sockets);
  const idleSeconds = (performance.now() - start) / 1000;
  await sleep(2000);  // the idle editors' first spelling rounds and pushes settle
  const afterIdle = processFigures(server.pid);
  console.log(`${idle.sockets.length} idle editors (${options['idle-bytes']} B each) open in ` +
    `${idleSeconds.toFixed(1)} s; ${idle.failures} refused${idle.firstError ? ` (${idle.firstError})` : ''}`);
  show('idle', afterIdle);
  if (empty && afterIdle && idle.sockets.length) {
    console.log(`  per idle editor: ${((afterIdle.rssMiB - empty.rssMiB) * 1024 / idle.sockets.length).toFixed(0)} KiB`);
  }

  const value = documentOf(Number(options.bytes));
  const typists = await openMany(typingCount, Number(options['open-at-once']),
    () => openEditor(server.url, secret, value));
  opened.push(...typists.sockets);
  const latencies = [];
  const counts = { errors: 0, failed: 0, late: 0, selects: 0, clicks: 0, dialogs: 0, pushes: 0 };
  const before = processFigures(server.pid);
  start = performance.now();
  const stopAt = start + Number(options.seconds) * 1000;
  let peak = before;
  const sampler = setInterval(() => {
    const now = processFigures(server.pid);
    if (now && (!peak || now.rssMiB > peak.rssMiB)) peak = now;
  }, 1000);
  await Promise.all(typists.sockets.map((socket, i) =>
    sleep((i * interval) / Math.max(1, typists.sockets.length)).then(() => type(socket, stopAt, latencies, counts))));
  clearInterval(sampler);
  const wall = (performance.now() - start) / 1000;
  const after = processFigures(server.pid);
  const sorted = [...latencies].sort((a, b) => a - b);
  console.log(`${typists.sockets.length} typing editors (${options.bytes} B, an action every ` +
    `${interval} ms) for ${wall.toFixed(0)} s beside the idle ones; ${typists.failures} refused`);
  console.log(`  keys ${sorted.length}: key to state median ${percentile(sorted, 50).toFixed(1)} ms, ` +
    `95th ${percentile(sorted, 95).toFixed(1)} ms, 99th ${percentile(sorted, 99).toFixed(1)} ms, ` +
    `max ${(sorted.at(-1) ?? NaN).toFixed(1)} ms`);
  console.log(`  selects ${counts.selects}, Bold clicks ${counts.clicks}, dialogs ${counts.dialogs}; ` +
    `errors ${counts.errors}, unanswered ${counts.failed}, late ticks ${counts.late}; ` +
    `values pushed ${counts.pushes}`);
  if (before && after) {
    console.log(`  server CPU ${(((after.cpuSeconds - before.cpuSeconds) / wall) * 100).toFixed(0)}% of one core`);
    show('peak while typing', peak);
  }
  if (idle.failures || typists.failures || counts.failed) status = 1;
} finally {
  for (const socket of opened) socket.close();
  await sleep(500);
  const stopped = await server.stop();
  if (stopped !== 0) {
    console.log(`quillet serve ended with ${stopped}`);
    status = 1;
  }
}
process.exit(status);
