// Shared helpers of the browser tests: the system's Chromium through playwright-core, the
// `quillet serve` process, and a plain static server of web/ for the element's own tests.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, extname, join, normalize, resolve } from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const sourceRoot = resolve(here, '../../..');
export const webRoot = resolve(process.env.QUILLET_WEB_DIR ?? join(sourceRoot, 'web'));

// Slow builds (sanitizers) get longer waits; QUILLET_TIME_SCALE multiplies every time-out.
export const timeScale = Number(process.env.QUILLET_TIME_SCALE ?? 1) || 1;
export const waitMs = (ms) => Math.round(ms * timeScale);

export const chromiumPath = process.env.QUILLET_CHROMIUM ?? '/usr/bin/chromium';

async function loadPlaywright() {
  try {
    return await import('playwright-core');
  } catch {
    throw new Error(
      'playwright-core is missing: run scripts/install-deps (or `npm ci` in tests/browser)');
  }
}

export async function launchBrowser(extraArgs = []) {
  if (!existsSync(chromiumPath)) {
    throw new Error(`Chromium is missing at ${chromiumPath}: run scripts/install-deps ` +
      '(or set QUILLET_CHROMIUM to a Chromium executable)');
  }
  const { chromium } = await loadPlaywright();
  return chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    timeout: waitMs(60000),
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', ...extraArgs],
  });
}

export function screenshotDir() {
  const dir = process.env.QUILLET_SCREENSHOTS ?? join(process.cwd(), 'screenshots');
  mkdirSync(dir, { recursive: true });
  return dir;
}

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml', '.png': 'image/png',
};

// Answers a form post as `quillet serve` does: one element per field, id="posted-NAME".
function echo(request, response) {
  const chunks = [];
  request.on('data', (chunk) => chunks.push(chunk));
  request.on('end', () => {
    const fields = new URLSearchParams(Buffer.concat(chunks).toString('utf8'));
    const escape = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;');
    const rows = [...fields].map(([name, value]) =>
      `<pre id="posted-${escape(name)}">${escape(value)}</pre>`);
    response.writeHead(200, { 'content-type': TYPES['.html'] });
    response.end(`<!DOCTYPE html><title>Posted</title>${rows.join('')}`);
  });
}

// The view's allow-list module as `quillet serve` writes it from its table (the element
// imports it beside itself; it is not a file of web/).
async function viewRulesModule() {
  const quillet = await startQuillet();
  try {
    const response = await fetch(new URL('quillet-view-rules.js', quillet.url));
    assert.equal(response.status, 200, 'quillet serve serves the view rules');
    return await response.text();
  } finally {
    await quillet.stop();
  }
}

// Serves web/, the view's rules and the given extra pages (path -> HTML) on a loopback port.
export async function startStaticServer(pages = {}) {
  const rules = await viewRulesModule();
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://localhost').pathname;
    if (request.method === 'POST' && path === '/echo') {
      echo(request, response);
      return;
    }
    if (path === '/quillet-view-rules.js') {
      response.writeHead(200, { 'content-type': TYPES['.js'] });
      response.end(rules);
      return;
    }
    if (pages[path] !== undefined) {
      response.writeHead(200, { 'content-type': TYPES['.html'] });
      response.end(pages[path]);
      return;
    }
    const file = normalize(join(webRoot, path));
    if (!file.startsWith(webRoot) || !existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  return { url: `http://127.0.0.1:${port}/`, pages, close: () => new Promise((done) => server.close(done)) };
}

// Starts `quillet serve --port 0` (the program from QUILLET_BIN) and resolves with its
// address once it prints `Quillet serving http://HOST:PORT/`.
export async function startQuillet({ binary = process.env.QUILLET_BIN, args = [], env = {} } = {}) {
  if (!binary || !existsSync(binary)) {
    throw new Error(`quillet is missing (${binary ?? 'QUILLET_BIN not set'}): build the quillet target`);
  }
  const child = spawn(binary, ['serve', '--port', '0', ...args], {
    env: { ...process.env, LANG: 'en_US.UTF-8', LC_ALL: '', LC_MESSAGES: '', ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  const url = await new Promise((resolveUrl, reject) => {
    const timer = setTimeout(() => reject(new Error(`quillet serve printed no address:\n${output}`)),
      waitMs(30000));
    const look = (chunk) => {
      output += chunk;
      const match = /Quillet serving (https?:\/\/\S+\/)/.exec(output);
      if (match) {
        clearTimeout(timer);
        resolveUrl(match[1]);
      }
    };
    child.stdout.setEncoding('utf8').on('data', look);
    child.stderr.setEncoding('utf8').on('data', (chunk) => {
      output += chunk;
      process.stderr.write(chunk);
    });
    child.on('exit', (code, signal) => {
      clearTimeout(timer);
      reject(new Error(`quillet serve ended (${code ?? signal}):\n${output}`));
    });
  });
  const exited = new Promise((done) => child.on('exit', (code, signal) => done(code ?? signal)));
  // A server with open editors drains on SIGTERM and says so.
  const draining = new Promise((done) => {
    const look = () => {
      if (!/Quillet draining/.test(output)) return;
      child.stdout.off('data', look);
      done();
    };
    child.stdout.on('data', look);
  });
  return {
    url,
    pid: child.pid,
    // The threads of the server process now.
    threads: () => readdirSync(`/proc/${child.pid}/task`).length,
    // Stops the server: at once (a second SIGTERM ends a drain), or with drain: true once
    // its open editors have moved (at most its drain time, drainSeconds).
    async stop({ drain = false, drainSeconds = 30 } = {}) {
      if (child.exitCode !== null || child.signalCode !== null) return exited;
      child.kill('SIGTERM');
      if (!drain && await Promise.race([exited.then(() => false), draining.then(() => true)]))
        child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'),
        waitMs(10000) + (drain ? drainSeconds * 1000 : 0));
      const status = await exited;
      clearTimeout(timer);
      return status;
    },
  };
}

// Waits until check() is true, polling; fails with message after ms (scaled).
export async function until(check, message, ms = 10000) {
  const deadline = Date.now() + waitMs(ms);
  for (;;) {
    if (await check()) return;
    if (Date.now() > deadline) throw new Error(`timed out: ${message}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

// Starts `quillet serve` and the browser before a file's tests and stops both after them; a
// sanitizer's report at the server's exit shows as a failed status.
export function serverAndBrowser(options = {}) {
  const fixture = { server: null, browser: null };
  before(async () => {
    fixture.server = await startQuillet(options);
    fixture.browser = await launchBrowser();
  });
  after(async () => {
    await fixture.browser?.close();
    if (fixture.server) assert.equal(await fixture.server.stop(), 0, 'quillet serve ended with an error');
  });
  return fixture;
}

