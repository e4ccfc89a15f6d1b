// A long run of a person's actions at a distance, with the connection cut every few
// seconds and the server restarted once, ends with the same document as the same actions
// on loopback without faults; once settled, the view shows what the server holds. Typing,
// Backspace and Delete run ahead of the server; before other actions the person waits only
// until the page shows every edit (what it could not show before the server answered).
// QUILLET_FAULT_ACTIONS sets the run's length (400 by default).
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { editor, inView, surface, waitReady } from './lib/editor_page.mjs';
import { startDelayProxy } from './lib/delay_proxy.mjs';
import { launchBrowser, startQuillet, until, waitMs } from './lib/harness.mjs';
import { freePort, personToken } from './lib/tokens.mjs';

const ACTIONS = Number(process.env.QUILLET_FAULT_ACTIONS ?? 400);
const fixture = {};
const KEY = randomBytes(32).toString('hex');

const token = () => personToken(KEY);

async function startServer() {
  fixture.server = await startQuillet({
    args: ['--port', String(fixture.port), '--config', fixture.config, '--public-url', fixture.proxy.url],
  });
}

before(async () => {
  fixture.port = await freePort();
  fixture.proxy = await startDelayProxy({ target: `http://127.0.0.1:${fixture.port}/` });
  const dir = mkdtempSync(join(tmpdir(), 'quillet-faults-'));
  writeFileSync(join(dir, 'jwt.key'), KEY);
  fixture.config = join(dir, 'serve.xml');
  writeFileSync(fixture.config, `<quillet-serve><embedding><token-key file="jwt.key"/></embedding>
  <folders><settings>${dir}/people</settings></folders></quillet-serve>`);
  await startServer();
  fixture.browser = await launchBrowser();
});

after(async () => {
  await fixture.browser?.close();
  await fixture.proxy?.close();
  if (fixture.server) assert.equal(await fixture.server.stop(), 0, 'quillet serve ended with an error');
});

// A seeded list of actions: typing words, Backspace, Delete, Enter, arrows, Shift
// selections, Bold and an undo of it. No undo in the stretch around the restart (a new
// session's undo history starts afresh).
function actions(count, restartAt) {
  let seed = 20261213;
  const random = () => {
    seed = (seed * 1103515245 + 12345) & 0x7fffffff;
    return seed / 0x80000000;
  };
  const words = ['plan', 'notes', 'meeting', 'Friday', 'price', 'floor', 'list', 'review'];
  const list = [];
  for (let n = 0; n < count; ++n) {
    const r = random();
    const nearRestart = n > restartAt - 30 && n < restartAt + 30;
    if (r < 0.45) list.push({ kind: 'type', text: ` ${words[Math.floor(random() * words.length)]}` });
    else if (r < 0.55) list.push({ kind: 'key', key: 'Backspace' });
    else if (r < 0.6) list.push({ kind: 'key', key: 'Delete' });
    else if (r < 0.66) list.push({ kind: 'key', key: 'Enter', wait: true });
    else if (r < 0.76) list.push({ kind: 'key', key: random() < 0.5 ? 'ArrowLeft' : 'ArrowRight' });
    else if (r < 0.82) list.push({ kind: 'key', key: random() < 0.5 ? 'End' : 'Home' });
    else if (r < 0.9) list.push({ kind: 'select', count: 1 + Math.floor(random() * 6) });
    else if (r < 0.96) list.push({ kind: 'key', key: 'Control+b', wait: true });
    else if (!nearRestart && list.at(-1)?.key === 'Control+b') list.push({ kind: 'key', key: 'Control+z', wait: true });
    else list.push({ kind: 'key', key: 'ArrowRight' });
  }
  return list;
}

const pending = (page) => editor(page).evaluate((node) => node.classList.contains('q-pending') ||
  node.classList.contains('q-reconnecting'));

async function untilSettled(page) {
  await until(async () => !(await pending(page)), 'the server handled every edit', 120000);
}

const waiting = (page) => editor(page).evaluate((node) => node.classList.contains('q-waiting'));
async function untilShown(page) {
  await until(async () => !(await waiting(page)), 'the page shows every edit', 120000);
}

// Runs the actions on a fresh page at roundTrip; faults: cut every cutMs and restart the
// server at action restartAt. Returns the server's value and the view's text once settled.
async function run(list, { roundTrip, cutMs = 0, restartAt = -1 }) {
  fixture.proxy.setRoundTrip(0);
  const context = await fixture.browser.newContext();
  const page = await context.newPage();
  page.setDefaultTimeout(waitMs(60000));
  await page.goto(fixture.proxy.url);
  await page.evaluate((pass) => {
    const node = document.createElement('quillet-editor');
    node.setAttribute('name', 'body');
    node.setAttribute('token', pass);
    node.setAttribute('value', '<p>Start of the notes.</p><p>Second paragraph here.</p>');
    node.style.cssText = 'display:block;width:700px;height:400px';
    document.querySelector('quillet-editor').replaceWith(node);
  }, token());
  await waitReady(page, 0);
  await surface(page).locator('body').click();
  await page.keyboard.press('Control+End');
  await untilSettled(page);
  fixture.proxy.setRoundTrip(roundTrip);
  const cutter = cutMs > 0 ? setInterval(() => fixture.proxy.cut(), cutMs) : null;
  try {
    for (let n = 0; n < list.length; ++n) {
      if (n === restartAt) {
        fixture.proxy.refuse(true);
        fixture.proxy.cut();
        await fixture.server.stop();
        await startServer();
        fixture.proxy.refuse(false);
      }
      const action = list[n];
      // Typing goes on at once; before moving the caret, deleting or formatting, this
      // person waits until the page shows what they did.
      if (action.kind !== 'type') await untilShown(page);
      if (action.kind === 'type') await page.keyboard.type(action.text, { delay: 15 });
      else if (action.kind === 'select') {
        for (let k = 0; k < action.count; ++k) await page.keyboard.press('Shift+ArrowLeft');
      } else await page.keyboard.press(action.key);
      // What the page cannot show before the server answers, the person waits to see.
      if (action.wait) await untilShown(page);
    }
  } finally {
    if (cutter) clearInterval(cutter);
  }
  await untilSettled(page);
  fixture.proxy.setRoundTrip(0);
  const value = await editor(page).evaluate((node) => node.fetchValue());
  // Once settled, the view shows the server's document (its text, blanks aside).
  const texts = async () => [
    await inView(page, (doc) => doc.body.textContent.replace(/[\s\u00a0]+/g, '')),
    await page.evaluate((html) => new DOMParser().parseFromString(html, 'text/html')
      .body.textContent.replace(/[\s\u00a0]+/g, ''), value),
  ];
  await until(async () => {
    const [shown, held] = await texts();
    return shown === held;
  }, 'the view shows what the server holds', 10000).catch(async (error) => {
    const [shown, held] = await texts();
    throw new Error(`${error.message} (${roundTrip} ms):\nview:   ${shown}\nserver: ${held}`);
  });
  await context.close();
  return value;
}

test(`${ACTIONS} actions at 150 ms with cuts and a server restart end as on loopback`, async (t) => {
  const restartAt = Math.floor(ACTIONS / 2);
  const list = actions(ACTIONS, restartAt);
  const started = Date.now();
  const calm = await run(list, { roundTrip: 0 });
  const calmMs = Date.now() - started;
  const rough = await run(list, { roundTrip: 150, cutMs: 10000, restartAt });
  t.diagnostic(`${ACTIONS} actions: loopback ${(calmMs / 1000).toFixed(0)} s, ` +
    `at 150 ms with cuts and a restart ${((Date.now() - started - calmMs) / 1000).toFixed(0)} s`);
  const normal = (html) => html.replace(/^<!--[^>]*-->/, '');
  assert.equal(normal(rough), normal(calm));
});
