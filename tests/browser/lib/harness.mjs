// Shared helpers of the browser tests: the system's Chromium through playwright-core, the
// `quillet serve` process, and a plain static server of web/ for the element's own tests.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, extname, join, normalize, resolve } from 'node:path';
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

export async function launchBrowser() {
  if (!existsSync(chromiumPath)) {
    throw new Error(`Chromium is missing at ${chromiumPath}: run scripts/install-deps ` +
      '(or set QUILLET_CHROMIUM to a Chromium executable)');
  }
  const { chromium } = await loadPlaywright();
  return chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    timeout: waitMs(60000),
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage'],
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

// Serves web/ and the given extra pages (path -> HTML) on a loopback port.
export async function startStaticServer(pages = {}) {
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://localhost').pathname;
    if (request.method === 'POST' && path === '/echo') {
      echo(request, response);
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
