// Dialog fields keep what the person types: typed key by key at a person's pace, far from
// the server, the field ends with every character (the server's answers to earlier keys
// never overwrite later ones) and the dialog acts on it.
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { button, editor, form, inView, menuEntry, untilView, waitReady } from './lib/editor_page.mjs';
import { startDelayProxy } from './lib/delay_proxy.mjs';
import { launchBrowser, startQuillet, until, waitMs } from './lib/harness.mjs';
import { freePort, personToken } from './lib/tokens.mjs';

const ROUND_TRIP_MS = 150;
const KEY_GAP_MS = 40;
const KEY = randomBytes(32).toString('hex');
const fixture = {};

// One server behind the delaying proxy, whose address is the server's public one (pages
// prove their person with a host's token there).
before(async () => {
  const port = await freePort();
  fixture.proxy = await startDelayProxy({ target: `http://127.0.0.1:${port}/` });
  const dir = mkdtempSync(join(tmpdir(), 'quillet-fields-'));
  const config = join(dir, 'serve.xml');
  writeFileSync(join(dir, 'jwt.key'), KEY);
  writeFileSync(config, `<quillet-serve><embedding><token-key file="jwt.key"/></embedding>
  <folders><settings>${dir}/people</settings></folders></quillet-serve>`);
  fixture.server = await startQuillet({
    args: ['--port', String(port), '--config', config, '--public-url', fixture.proxy.url],
  });
  fixture.browser = await launchBrowser();
});

after(async () => {
  await fixture.browser?.close();
  await fixture.proxy?.close();
  if (fixture.server) assert.equal(await fixture.server.stop(), 0, 'quillet serve ended with an error');
});

async function openDemo() {
  fixture.proxy.setRoundTrip(0);
  const context = await fixture.browser.newContext();
  const page = await context.newPage();
  page.setDefaultTimeout(waitMs(30000));
  await page.goto(fixture.proxy.url);
  await page.evaluate((pass) => {
    const old = document.querySelector('quillet-editor');
    const node = document.createElement('quillet-editor');
    node.setAttribute('token', pass);
    node.setAttribute('value', '<p>start plan here</p>');
    node.style.cssText = 'display:block;width:700px;height:300px';
    old.replaceWith(node);
  }, personToken(KEY));
  await waitReady(page, 0);
  fixture.proxy.setRoundTrip(ROUND_TRIP_MS);
  return { context, page };
}

// Selects the first occurrence of word in the view (the server hears of it).
async function selectWord(page, word) {
  await inView(page, (doc, what) => {
    const walker = doc.createTreeWalker(doc.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const at = node.data.indexOf(what);
      if (at < 0) continue;
      const range = doc.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + what.length);
      doc.getSelection().removeAllRanges();
      doc.getSelection().addRange(range);
      return;
    }
  }, word);
}

const settled = (page) => until(() => editor(page).evaluate((node) => !node.classList.contains('q-waiting')),
  'the server handled every change', 30000);

// Each dialog: how it opens, its field, what is typed, and what the field must end as.
const CASES = [
  { name: 'link address', open: (page) => button(page, 'Hyperlink').click(), form: 'frmHyperlink', field: 'txtLink',
    typed: 'example.com/plan', ends: /example\.com\/plan$/ },
  { name: 'find text', open: (page) => button(page, 'Find').click(), form: 'frmFind', field: 'txtFind',
    typed: 'plan here', ends: /^plan here$/ },
  { name: 'bookmark name', open: (page) => button(page, 'Bookmark').click(), form: 'frmBookmark', field: 'AnchorName',
    typed: 'notes', ends: /^notes$/ },
  { name: 'table rows', open: async (page) => {
    await button(page, 'Table').click();
    await menuEntry(page, 'Insert Table').click();
  }, form: 'frmTable', field: 'NumRows',
    typed: '12', ends: /^12$/, clear: true },
  { name: 'HTML source', open: async (page) => {
    await editor(page).locator('iframe').click({ button: 'right' });
    await editor(page).locator('.q-menu [data-index]').filter({ hasText: 'Insert HTML' }).first().click();
  }, form: 'frmHtml', field: 'TextHTML', typed: '<i>x</i>', ends: /<i>x<\/i>$/ },
];

test('a dialog field typed key by key far from the server keeps every character', async () => {
  const { context, page } = await openDemo();
  try {
    for (const entry of CASES) {
      await selectWord(page, 'plan');
      await settled(page);
      await entry.open(page);
      const field = form(page, entry.form).locator(`[data-name="${entry.field}"]`);
      await field.waitFor();
      await field.click();
      if (entry.clear) {
        await page.keyboard.press('Control+A');
        await page.keyboard.press('Backspace');
      } else {
        await page.keyboard.press('End');
      }
      await page.keyboard.type(entry.typed, { delay: KEY_GAP_MS });
      await settled(page);
      const value = await field.inputValue();
      assert.match(value, entry.ends, `${entry.name}: the field holds what was typed`);
      await page.keyboard.press('Escape');
      await form(page, entry.form).waitFor({ state: 'detached' });
    }
  } finally {
    await context.close();
  }
});

test('a link typed far from the server lands with the whole address', async () => {
  const { context, page } = await openDemo();
  try {
    await selectWord(page, 'plan');
    await settled(page);
    await button(page, 'Hyperlink').click();
    const field = form(page, 'frmHyperlink').locator('[data-name="txtLink"]');
    await field.click();
    await page.keyboard.press('End');
    await page.keyboard.type('example.com/plan', { delay: KEY_GAP_MS });
    await page.keyboard.press('Enter');
    await form(page, 'frmHyperlink').waitFor({ state: 'detached' });
    await untilView(page, (doc) => doc.querySelector('a')?.getAttribute('href') ?? '', undefined, 'the link is made');
    const href = await inView(page, (doc) => doc.querySelector('a').getAttribute('href'));
    assert.match(href, /example\.com\/plan$/);
  } finally {
    await context.close();
  }
});

// Every enabled text field of each dialog, typed into key by key near the server and then
// far from it: the field ends the same (its own rules, such as a maximum length or
// underscores for blanks, apply alike).
test('every text field of every dialog ends far from the server as it does near it', async () => {
  const { context, page } = await openDemo();
  const dialogs = [...CASES.map(({ open, form: name }) => ({ open, name })),
    { open: (page) => button(page, 'Picture').click(), name: 'frmImage' }];
  const typeInto = async (field, typed, roundTrip) => {
    fixture.proxy.setRoundTrip(roundTrip);
    await field.click();
    await page.keyboard.press('Control+A');
    await page.keyboard.press('Backspace');
    await page.keyboard.type(typed, { delay: KEY_GAP_MS });
    await settled(page);
    return field.inputValue();
  };
  const differ = [];
  let checked = 0;
  try {
    for (const { open, name } of dialogs) {
      await selectWord(page, 'plan');
      await settled(page);
      await open(page);
      const window = form(page, name);
      await window.waitFor();
      const fields = window.locator('input[type="text"]:enabled:visible, textarea:enabled:visible');
      for (let n = 0; n < await fields.count(); ++n) {
        const field = fields.nth(n);
        const typed = /^\d*$/.test(await field.inputValue()) ? '12' : 'plan here';
        const near = await typeInto(field, typed, 0);
        const far = await typeInto(field, typed, ROUND_TRIP_MS);
        const where = `${name}/${await field.evaluate((node) => node.closest('[data-name]')?.dataset.name)}`;
        if (far !== near || near === '') differ.push(`${where}: near "${near}", far "${far}"`);
        ++checked;
      }
      fixture.proxy.setRoundTrip(ROUND_TRIP_MS);
      await page.keyboard.press('Escape');
      await window.waitFor({ state: 'detached' });
    }
  } finally {
    await context.close();
  }
  assert.ok(checked >= 10, `fields typed into: ${checked}`);
  assert.deepEqual(differ, [], 'fields that end otherwise far from the server');
});
