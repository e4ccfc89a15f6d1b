// Word keys, keyboard and mouse selections, and Tab in tables, as a person uses them, on
// loopback and at a 150 ms round trip: what the server holds afterwards is what the person
// saw, and nothing typed after a key is lost.
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { editor, inView, surface, untilView, waitReady } from './lib/editor_page.mjs';
import { startDelayProxy } from './lib/delay_proxy.mjs';
import { launchBrowser, startQuillet, until, waitMs } from './lib/harness.mjs';
import { freePort, personToken } from './lib/tokens.mjs';

const ROUND_TRIPS = [0, 150];
const KEY_GAP_MS = 40;

// One server behind a proxy that delays each direction; the page proves its person with a
// host's token.
const fixture = {};
const KEY = randomBytes(32).toString('hex');

before(async () => {
  fixture.port = await freePort();
  fixture.proxy = await startDelayProxy({ target: `http://127.0.0.1:${fixture.port}/` });
  const dir = mkdtempSync(join(tmpdir(), 'quillet-keys-'));
  fixture.config = join(dir, 'serve.xml');
  writeFileSync(join(dir, 'jwt.key'), KEY);
  writeFileSync(fixture.config, `<quillet-serve><embedding><token-key file="jwt.key"/></embedding>
  <folders><settings>${dir}/people</settings></folders></quillet-serve>`);
  fixture.server = await startQuillet({
    args: ['--port', String(fixture.port), '--config', fixture.config, '--public-url', fixture.proxy.url],
  });
  fixture.browser = await launchBrowser();
});

after(async () => {
  await fixture.browser?.close();
  await fixture.proxy?.close();
  if (fixture.server) assert.equal(await fixture.server.stop(), 0, 'quillet serve ended with an error');
});

// A page with one editor, its person's messages delayed by roundTrip ms.
async function openEditor(roundTrip) {
  fixture.proxy.setRoundTrip(0);
  const context = await fixture.browser.newContext();
  const page = await context.newPage();
  page.setDefaultTimeout(waitMs(30000));
  await page.goto(fixture.proxy.url);
  await page.evaluate((pass) => {
    const node = document.createElement('quillet-editor');
    node.setAttribute('name', 'body');
    node.setAttribute('token', pass);
    node.setAttribute('value', '<p>start</p>');
    node.style.cssText = 'display:block;width:700px;height:320px';
    document.querySelector('quillet-editor').replaceWith(node);
  }, personToken(KEY));
  await waitReady(page, 0);
  fixture.proxy.setRoundTrip(roundTrip);
  return { context, page };
}

const busy = (page) => editor(page).evaluate((node) => node.classList.contains('q-pending') ||
  node.classList.contains('q-waiting') || node.classList.contains('q-reconnecting'));

// Waits until the server handled everything the page sent.
async function settle(page) {
  await until(async () => !(await busy(page)), 'the server handled every key', 30000);
}

// The value the server holds, read fresh, as lower-case markup without the editor's
// wrapping FONT, comments and line breaks, non-breaking spaces as spaces.
async function serverValue(page) {
  const value = await editor(page).evaluate((node) => node.fetchValue());
  return value.replace(/<!--[\s\S]*?-->/g, '').replace(/<\/?font[^>]*>/gi, '')
    .replace(/&nbsp;/g, ' ').replace(/\r?\n/g, '')
    .replace(/<(\/?)([a-z]+)/gi, (all, slash, name) => `<${slash}${name.toLowerCase()}`)
    .replace(/<strong>/g, '<b>').replace(/<\/strong>/g, '</b>').trim();
}

// Gives the editor a new document and waits until the view shows it.
async function load(page, html) {
  await settle(page);
  await editor(page).evaluate((node, value) => { node.value = value; }, html);
  const text = await page.evaluate((value) => new DOMParser().parseFromString(value, 'text/html')
    .body.textContent.replace(/\s+/g, ''), html);
  await untilView(page, (doc, wanted) => doc.body.textContent.replace(/[\s\u00a0]+/g, '') === wanted,
    text, 'the new document shows');
  await settle(page);
}

// Where text stands in the view, in page coordinates (its middle, or just after its end).
async function placeOf(page, text, { end = false } = {}) {
  const found = await inView(page, (doc, [target, atEnd]) => {
    const walker = doc.createTreeWalker(doc.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const at = node.data.indexOf(target);
      if (at < 0) continue;
      const range = doc.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + target.length);
      const box = range.getBoundingClientRect();
      return { x: atEnd ? box.right - 1 : box.left + box.width / 2, y: box.top + box.height / 2 };
    }
    return null;
  }, [text, end]);
  if (!found) throw new Error(`"${text}" is not in the view`);
  const frame = await editor(page).locator('iframe').boundingBox();
  return { x: frame.x + found.x, y: frame.y + found.y };
}

// A click at the end of text (the caret goes after it), then the keys, KEY_GAP_MS apart.
async function clickAndPress(page, text, keys) {
  const { x, y } = await placeOf(page, text, { end: true });
  await page.mouse.click(x, y);
  await untilView(page, (doc) => doc.getSelection().rangeCount > 0 && doc.hasFocus(), undefined,
    'the view has the caret');
  for (const key of keys) {
    if (key.startsWith('type:')) await page.keyboard.type(key.slice(5), { delay: KEY_GAP_MS });
    else await page.keyboard.press(key);
    await new Promise((done) => setTimeout(done, KEY_GAP_MS));
  }
}

const viewSelection = (page) => inView(page, (doc) => doc.getSelection().toString()
  .replace(/\u00a0/g, ' '));

// Keys after a click at the end of `at`, then the value the server must hold.
const WORD_CASES = [
  { name: 'Ctrl+Backspace after "hello world " removes "world "',
    html: '<p>one hello world</p>', at: 'world', keys: ['type: ', 'Control+Backspace', 'type:there'],
    value: '<p>one hello there</p>' },
  { name: 'Ctrl+Backspace twice removes two words',
    html: '<p>one two three</p>', at: 'three', keys: ['Control+Backspace', 'Control+Backspace'],
    value: '<p>one </p>' },
  { name: 'Ctrl+Delete removes the word after the caret',
    html: '<p>one two three</p>', at: 'one', keys: ['Control+Delete', 'type:!'],
    value: '<p>one! three</p>' },
  { name: 'Ctrl+Backspace with a selection removes the selection',
    html: '<p>one two three</p>', at: 'three', keys: ['Shift+ArrowLeft', 'Shift+ArrowLeft', 'Control+Backspace'],
    value: '<p>one two thr</p>' },
  { name: 'Ctrl+Delete with a selection removes the selection',
    html: '<p>one two three</p>', at: 'two', keys: ['Shift+ArrowLeft', 'Control+Delete'],
    value: '<p>one tw three</p>' },
  { name: 'Ctrl+Backspace at a paragraph start joins it to the one before',
    html: '<p>one</p><p>two</p>', at: 'two', keys: ['Home', 'Control+Backspace'],
    value: '<p>onetwo</p>' },
  { name: 'one undo brings a deleted word back',
    html: '<p>one two three</p>', at: 'three', keys: ['Control+Backspace', 'Control+z'],
    value: '<p>one two three</p>' },
];

test('Ctrl+Backspace and Ctrl+Delete delete a word, or the selection, in one undo step', async () => {
  for (const roundTrip of ROUND_TRIPS) {
    const { context, page } = await openEditor(roundTrip);
    for (const c of WORD_CASES) {
      await load(page, c.html);
      await clickAndPress(page, c.at, c.keys);
      await settle(page);
      assert.equal(await serverValue(page), c.value, `${c.name} at ${roundTrip} ms`);
      await untilView(page, (doc, wanted) => doc.body.textContent.replace(/\u00a0/g, ' ').trim() ===
        wanted, c.value.replace(/<[^>]+>/g, '').trim(), `the view shows it (${c.name}, ${roundTrip} ms)`);
    }
    await context.close();
  }
});

// Selections the browser makes, then Ctrl+B: the server's bold covers what the view showed
// selected. `select` runs on the page: keys after a click at the end of `at`, or clicks.
const SELECTION_DOC = '<p>alpha beta gamma</p><p>second line here</p>';
const SELECTION_CASES = [
  { name: 'Ctrl+Shift+Left selects the word before the caret',
    select: (page) => clickAndPress(page, 'gamma', ['Control+Shift+ArrowLeft']),
    value: '<p>alpha beta <b>gamma</b></p><p>second line here</p>' },
  { name: 'Ctrl+Shift+Left twice selects two words',
    select: (page) => clickAndPress(page, 'gamma', ['Control+Shift+ArrowLeft', 'Control+Shift+ArrowLeft']),
    value: '<p>alpha <b>beta gamma</b></p><p>second line here</p>' },
  { name: 'Ctrl+Shift+Right from a paragraph start selects its first word',
    select: (page) => clickAndPress(page, 'here', ['Home', 'Control+Shift+ArrowRight']),
    value: '<p>alpha beta gamma</p><p><b>second</b> line here</p>' },
  { name: 'Shift+Home selects to the start of the line',
    select: (page) => clickAndPress(page, 'here', ['Shift+Home']),
    value: '<p>alpha beta gamma</p><p><b>second line here</b></p>' },
  { name: 'Shift+End selects to the end of the line',
    select: (page) => clickAndPress(page, 'beta', ['Shift+End']),
    value: '<p>alpha beta<b> gamma</b></p><p>second line here</p>' },
  { name: 'a double click selects a word',
    select: async (page) => {
      const { x, y } = await placeOf(page, 'line');
      await page.mouse.dblclick(x, y);
    },
    value: '<p>alpha beta gamma</p><p>second <b>line</b> here</p>' },
  { name: 'a triple click selects a paragraph',
    select: async (page) => {
      const { x, y } = await placeOf(page, 'beta');
      await page.mouse.click(x, y, { clickCount: 3 });
    },
    value: '<p><b>alpha beta gamma</b></p><p>second line here</p>' },
];

test('keyboard and mouse selections are the ones the server acts on', async () => {
  for (const roundTrip of ROUND_TRIPS) {
    const { context, page } = await openEditor(roundTrip);
    for (const c of SELECTION_CASES) {
      await load(page, SELECTION_DOC);
      await c.select(page);
      await until(async () => (await viewSelection(page)).trim() !== '', `${c.name}: something is selected`);
      const selected = (await viewSelection(page)).trim();
      await page.keyboard.press('Control+b');
      await settle(page);
      const value = await serverValue(page);
      assert.equal(value, c.value, `${c.name} at ${roundTrip} ms (the view selected "${selected}")`);
      assert.equal(/<b>([^<]*)<\/b>/.exec(value)?.[1].trim(), selected,
        `${c.name} at ${roundTrip} ms: the server's selection is the view's`);
    }
    await context.close();
  }
});

const TABLE_DOC = '<table border="1"><tr><td>a1</td><td>b1</td></tr><tr><td>a2</td><td>b2</td></tr></table><p>after</p>';
const row = (...cells) => `<tr>${cells.map((c) => `<td>${c}</td>`).join('')}</tr>`;
const table = (...rows) => `<table border=1>${rows.join('')}</table><p>after</p>`;

// Keys after a click at the end of `at`, typed KEY_GAP_MS apart without waiting for the
// server; the value the server then holds and, where given, what the view shows selected.
const TAB_CASES = [
  { name: 'Tab selects the next cell; what is typed replaces it',
    at: 'a1', keys: ['Tab', 'type:X'], value: table(row('a1', 'X'), row('a2', 'b2')) },
  { name: 'Tab at the end of a row goes to the next row',
    at: 'b1', keys: ['Tab', 'type:Y'], value: table(row('a1', 'b1'), row('Y', 'b2')) },
  { name: 'Shift+Tab goes to the cell before',
    at: 'a2', keys: ['Shift+Tab', 'type:Z'], value: table(row('a1', 'Z'), row('a2', 'b2')) },
  { name: 'Shift+Tab in the first cell leaves the editor (no cell takes it)',
    at: 'a1', keys: ['Shift+Tab', 'type:!'], value: table(row('a1', 'b1'), row('a2', 'b2')), leaves: true },
  { name: 'Tab in the last cell adds a row and goes into it',
    at: 'b2', keys: ['Tab', 'type:new'], value: table(row('a1', 'b1'), row('a2', 'b2'), row('new', ' ')) },
  { name: 'Tab, Tab, Shift+Tab and typing land where the keys went',
    at: 'a1', keys: ['Tab', 'Tab', 'Tab', 'Tab', 'type:c3', 'Shift+Tab', 'type:B'],
    value: table(row('a1', 'b1'), row('a2', 'B'), row('c3', ' ')) },
  { name: 'Tab shows the next cell selected, as the server has it',
    at: 'a1', keys: ['Tab'], selected: 'b1', value: table(row('a1', 'b1'), row('a2', 'b2')) },
  { name: 'Shift+Tab twice shows the cell two before selected',
    at: 'b2', keys: ['Shift+Tab', 'Shift+Tab'], selected: 'b1', value: table(row('a1', 'b1'), row('a2', 'b2')) },
  { name: 'one undo takes the added row away',
    at: 'b2', keys: ['Tab', 'Control+z'], value: table(row('a1', 'b1'), row('a2', 'b2')) },
];

test('Tab and Shift+Tab go from cell to cell on the server, and nothing typed after them is lost', async () => {
  for (const roundTrip of ROUND_TRIPS) {
    const { context, page } = await openEditor(roundTrip);
    for (const c of TAB_CASES) {
      await load(page, TABLE_DOC);
      await clickAndPress(page, c.at, c.keys);
      await settle(page);
      assert.equal(await serverValue(page), c.value, `${c.name} at ${roundTrip} ms`);
      assert.equal(await inView(page, (doc) => doc.hasFocus()), !c.leaves, `${c.name}: where the focus is`);
      if (c.selected !== undefined) {
        await until(async () => (await viewSelection(page)) === c.selected,
          `${c.name} at ${roundTrip} ms: the view selects "${c.selected}", not "${await viewSelection(page)}"`);
      }
    }
    await context.close();
  }
});

test('Tab outside a table leaves the editor as the browser does', async () => {
  for (const roundTrip of ROUND_TRIPS) {
    const { context, page } = await openEditor(roundTrip);
    await load(page, TABLE_DOC);
    await clickAndPress(page, 'after', ['Tab']);
    await until(async () => !(await inView(page, (doc) => doc.hasFocus())),
      `the focus left the editor at ${roundTrip} ms`);
    await page.keyboard.type('zz', { delay: KEY_GAP_MS });
    await settle(page);
    assert.equal(await serverValue(page), table(row('a1', 'b1'), row('a2', 'b2')),
      `nothing typed after Tab went into the document at ${roundTrip} ms`);
    await context.close();
  }
});
