// Two servers behind a real nginx, as docs/deploy.md sets them up: a page whose connection
// is cut resumes on the server that holds its session; a server drained with SIGTERM moves
// its pages to the other one with nothing lost.
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { existsSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { editor, surface, waitReady } from './lib/editor_page.mjs';
import { startDelayProxy } from './lib/delay_proxy.mjs';
import { launchBrowser, startQuillet, until, waitMs } from './lib/harness.mjs';
import { nginxPath, startBalancer } from './lib/nginx.mjs';
import { freePort, personToken } from './lib/tokens.mjs';

const KEY = randomBytes(32).toString('hex');
const fixture = { servers: [] };

const token = () => personToken(KEY);

before(async () => {
  assert.ok(existsSync(nginxPath), `nginx is missing at ${nginxPath}: run scripts/install-deps`);
  const dir = mkdtempSync(join(tmpdir(), 'quillet-balanced-'));
  writeFileSync(join(dir, 'jwt.key'), KEY);
  const ports = [await freePort(), await freePort()];
  fixture.balancer = await startBalancer(ports.map((port) => `127.0.0.1:${port}`));
  // The page reaches nginx through a proxy that can cut its connections.
  fixture.proxy = await startDelayProxy({ target: fixture.balancer.url, roundTripMs: 40 });
  writeFileSync(join(dir, 'serve.xml'), `<quillet-serve>
  <embedding><token-key file="jwt.key"/></embedding>
  <public-url>${fixture.proxy.url}</public-url>
  <proxy>127.0.0.1</proxy>
  <limits drain-seconds="20"/>
  <folders><settings>${dir}/people</settings></folders>
</quillet-serve>`);
  for (const port of ports) {
    fixture.servers.push(await startQuillet({ args: ['--port', String(port), '--config', join(dir, 'serve.xml')] }));
  }
  fixture.browser = await launchBrowser();
});

after(async () => {
  await fixture.browser?.close();
  await fixture.proxy?.close();
  await fixture.balancer?.stop();
  for (const server of fixture.servers) await server.stop();
});

async function openEditor(context, first) {
  const page = await context.newPage();
  page.setDefaultTimeout(waitMs(30000));
  await page.goto(fixture.proxy.url);
  await page.evaluate(([html, pass]) => {
    const node = document.createElement('quillet-editor');
    node.setAttribute('name', 'body');
    node.setAttribute('token', pass);
    node.setAttribute('value', html);
    node.style.cssText = 'display:block;width:700px;height:300px';
    document.querySelector('quillet-editor').replaceWith(node);
  }, [first, token()]);
  await waitReady(page, 0);
  return page;
}

const value = (page) => editor(page).evaluate((node) => node.fetchValue());
const session = (page) => editor(page).evaluate((node) => node.session);
const settled = (page) => until(async () => !(await editor(page).evaluate((node) =>
  node.classList.contains('q-pending') || node.classList.contains('q-reconnecting'))), 'the edits arrived', 60000);

// Which server holds a page's session: the one whose threads grew when it opened.
async function holder(open) {
  const before = fixture.servers.map((server) => server.threads());
  const page = await open();
  const grown = fixture.servers.map((server, n) => server.threads() - before[n]);
  return { page, server: grown[0] >= grown[1] ? 0 : 1 };
}

test('a cut connection resumes on the server that holds the session', async () => {
  const context = await fixture.browser.newContext();
  const page = await openEditor(context, '<p>cut</p>');
  const id = await session(page);
  await surface(page).locator('body').click();
  await page.keyboard.press('Control+End');
  for (const word of [' one', ' two', ' three']) {
    await page.keyboard.type(word, { delay: 20 });
    fixture.proxy.cut();
  }
  await settled(page);
  assert.equal(await session(page), id, 'the page resumed its own session');
  assert.match((await value(page)).replaceAll('&nbsp;', ' '), /cut one two three/);
  await context.close();
});

test('a drained server moves its pages to the other with nothing lost', async () => {
  const context = await fixture.browser.newContext();
  const { page, server } = await holder(() => openEditor(context, '<p>moving</p>'));
  const id = await session(page);
  await surface(page).locator('body').click();
  await page.keyboard.press('Control+End');
  await page.keyboard.type(' typed before', { delay: 20 });
  await settled(page);
  const draining = fixture.servers[server].stop({ drain: true, drainSeconds: 20 });
  await page.keyboard.type(' and during', { delay: 20 });
  assert.equal(await draining, 0, 'the drained server exits cleanly');
  await page.keyboard.type(' and after', { delay: 20 });
  await settled(page);
  assert.notEqual(await session(page), id, 'the page moved to a new session');
  assert.match((await value(page)).replaceAll('&nbsp;', ' '), /moving typed before and during and after/);
  await context.close();
});
