// The editor as a person far from its server uses it: through a proxy that delays each
// direction and cuts connections. Typing shows at once, keyboard selections are the
// person's, a dropped connection or a restarted server loses nothing.
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { button, editor, form, inView, surface, untilView, waitReady } from './lib/editor_page.mjs';
import { startDelayProxy } from './lib/delay_proxy.mjs';
import { launchBrowser, startQuillet, until, waitMs } from './lib/harness.mjs';
import { freePort, personToken } from './lib/tokens.mjs';
import { largeDocument, measureShown, summarize } from './lib/latency.mjs';

// One server on a fixed port (so that it can be restarted in place) behind the proxy,
// whose address is the server's public one. The page proves its person with a host's
// token, which a restarted server with the same key takes again.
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
  const dir = mkdtempSync(join(tmpdir(), 'quillet-distance-'));
  fixture.config = join(dir, 'serve.xml');
  writeFileSync(join(dir, 'jwt.key'), KEY);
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

// A page with one editor holding html, through the proxy at roundTrip ms.
async function openEditor(html, roundTrip) {
  fixture.proxy.setRoundTrip(0);
  const context = await fixture.browser.newContext();
  const page = await context.newPage();
  page.setDefaultTimeout(waitMs(30000));
  // The demo page, through the proxy, with its editor replaced by one proving its person
  // with a token.
  await page.goto(fixture.proxy.url);
  await page.evaluate(([first, pass]) => {
    const old = document.querySelector('quillet-editor');
    const node = document.createElement('quillet-editor');
    node.setAttribute('name', 'body');
    node.setAttribute('token', pass);
    node.setAttribute('value', first);
    node.style.cssText = 'display:block;width:700px;height:300px';
    old.replaceWith(node);
  }, [html, token()]);
  await waitReady(page, 0);
  fixture.proxy.setRoundTrip(roundTrip);
  return { context, page };
}

// The value the server holds now (read fresh).
const serverValue = (page) => editor(page).evaluate((node) => node.fetchValue());

// Waits until the server handled everything the page sent and the view shows it.
async function settle(page) {
  await until(async () => editor(page).evaluate((node) => !node.classList.contains('q-reconnecting')),
    'the editor is connected', 60000);
  const value = await serverValue(page);
  await until(async () => (await serverValue(page)) === value, 'the value is settled', 30000);
  return value;
}

test('Shift+arrows then Bold, and Ctrl+End then Shift+arrows then Hyperlink, act on what the person selected', async () => {
  for (const roundTrip of [0, 150]) {
    const { context, page } = await openEditor('<p>start</p>', roundTrip);
    await surface(page).locator('body').click();
    await page.keyboard.press('Control+End');
    await page.keyboard.type(' Hello world', { delay: 40 });
    for (let k = 0; k < 5; ++k) await page.keyboard.press('Shift+ArrowLeft');
    await button(page, 'Bold').click();
    await until(async () => /<(b|strong)>world<\/(b|strong)>/i.test(await serverValue(page)),
      `"world" is bold at ${roundTrip} ms`, 30000).catch(async (error) => {
      throw new Error(`${error.message}: ${await serverValue(page)}`);
    });

    await surface(page).locator('body').click();
    await page.keyboard.press('Control+End');
    for (let k = 0; k < 5; ++k) await page.keyboard.press('Shift+ArrowLeft');
    await button(page, 'Hyperlink').click();
    const link = form(page, 'frmHyperlink');
    await link.waitFor();
    await link.locator('[data-name="txtLink"]').fill('http://example.com/w');
    await link.locator('[data-name="cmdOK"]').click();
    await link.waitFor({ state: 'detached' });
    await until(async () => />world<\/a>/i.test(await serverValue(page)),
      `"world" is the link at ${roundTrip} ms: ${await serverValue(page)}`, 30000);
    const value = (await serverValue(page)).replaceAll('&nbsp;', ' ');
    assert.match(value, /start\s+Hello\s+<a href="http:\/\/example.com\/w"><(b|strong)>world<\/(b|strong)><\/a>|start\s+Hello\s+<(b|strong)><a href="http:\/\/example.com\/w">world<\/a><\/(b|strong)>/i,
      `at ${roundTrip} ms: ${value}`);
    await context.close();
  }
});

test('typing shows at once at any round trip, and the server agrees', async (t) => {
  const rows = [];
  for (const roundTrip of [0, 100, 200]) {
    const { context, page } = await openEditor(largeDocument(), roundTrip);
    const { times, early } = await measureShown(page, { keys: 40 });
    const { median, p95 } = summarize(times);
    rows.push(`${roundTrip} ms round trip: median ${median.toFixed(1)} ms, 95th ${p95.toFixed(1)} ms, ` +
      `${early} of ${times.length} keys shown before the server answered`);
    const value = await settle(page);
    const typed = value.replaceAll('&nbsp;', ' ').match(/Paragraph 40:.*?<\/P>/s)?.[0];
    assert.match(typed ?? '', /the notes<\/A>\.abcdefghijklmnopqrstuvwxyz abcdefghijklm<\/P>$/,
      `the server holds what was typed, once: ${typed}`);
    const shown = await inView(page, (doc) => doc.body.textContent.replaceAll('\u00a0', ' '));
    assert.ok(shown.includes('the notes.abcdefghijklmnopqrstuvwxyz abcdefghijklm'), 'the view shows it once');
    await context.close();
  }
  for (const row of rows) {
    t.diagnostic(row);
    console.log(`typing at a distance: ${row}`);
  }
});

test('a cut connection resumes the session and every edit arrives once', async () => {
  const { context, page } = await openEditor('<p>one</p>', 150);
  await surface(page).locator('body').click();
  await page.keyboard.press('Control+End');
  const session = await editor(page).evaluate((node) => node.session);
  const words = ['alpha', 'beta', 'gamma', 'delta'];
  for (const word of words) {
    await page.keyboard.type(` ${word}`, { delay: 30 });
    fixture.proxy.cut();
    // Typing goes on while the page reconnects.
    await page.keyboard.type('!', { delay: 30 });
    await until(async () => !(await editor(page).evaluate((node) => node.classList.contains('q-reconnecting'))),
      'the editor reconnected', 30000);
  }
  const value = await settle(page);
  assert.equal(await editor(page).evaluate((node) => node.session), session, 'the same session resumed');
  assert.match(value.replaceAll('&nbsp;', ' '), /one alpha! beta! gamma! delta!/, value);
  await context.close();
});

test('a restarted server gets the document back with the edits it never saw', async () => {
  const { context, page } = await openEditor('<p>kept</p>', 150);
  await surface(page).locator('body').click();
  await page.keyboard.press('Control+End');
  await page.keyboard.type(' before', { delay: 30 });
  await settle(page);
  // The server goes away (its sessions with it) while the person types on.
  fixture.proxy.refuse(true);
  fixture.proxy.cut();
  await fixture.server.stop();
  await page.keyboard.type(' after', { delay: 30 });
  await startServer();
  fixture.proxy.refuse(false);
  await until(async () => /kept\s+before\s+after/.test((await serverValue(page).catch(() => '')).replaceAll('&nbsp;', ' ')),
    'the new session holds every edit', 60000);
  const shown = await inView(page, (doc) => doc.body.textContent.replaceAll('\u00a0', ' '));
  assert.equal(shown.trim(), 'kept before after');
  await context.close();
});
