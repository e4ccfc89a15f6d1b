// The demo page of `quillet serve` for a person without a mouse and for a screen reader:
// axe-core finds nothing critical or serious with the page at rest, a menu or a dialog open,
// and a link, a table and a picture go in from the keyboard alone.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { test } from 'node:test';

import { editor, inView, openDemo, surface, untilView } from './lib/editor_page.mjs';
import { clearSent, deliver, openWithFakeSocket, sent } from './lib/fake_socket.mjs';
import { screenshotDir, serverAndBrowser, startStaticServer, timeScale, until } from './lib/harness.mjs';

const quillet = serverAndBrowser();

function axeSource() {
  try {
    return readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
  } catch {
    throw new Error('axe-core is missing: run scripts/install-deps (or `npm ci` in tests/browser)');
  }
}

// What has the focus: a toolbar button's key, a menu entry's text, a form field's name, or
// 'text' for the view.
const focused = (page) => page.evaluate(() => {
  const host = document.querySelector('quillet-editor');
  const node = host.shadowRoot.activeElement;
  if (!node) return document.activeElement === host ? 'none' : `page:${document.activeElement?.localName}`;
  if (node.localName === 'iframe') return node.contentDocument.activeElement === node.contentDocument.body ? 'text' : 'frame';
  if (node.closest('.q-toolbar')) return `button:${node.dataset.key}`;
  if (node.closest('.q-menu')) return `entry:${node.textContent.replace(/^\u2713/, '')}`;
  const name = node.dataset.name ?? node.closest('[data-name]')?.dataset.name ?? node.getAttribute('aria-label') ?? node.localName;
  return `field:${name}`;
});

// Presses key until what has the focus is wanted (at most `limit` times).
async function pressUntil(page, key, wanted, limit = 40) {
  for (let n = 0; n < limit; ++n) {
    if (await focused(page) === wanted) return;
    await page.keyboard.press(key);
  }
  assert.equal(await focused(page), wanted, `${key} never reached ${wanted}`);
}

// axe-core's findings on the page (the element's shadow root included; the view's frame
// runs no scripts and is checked apart): the number per impact.
async function audit(page) {
  if (!await page.evaluate(() => 'axe' in window)) await page.addScriptTag({ content: axeSource() });
  const found = await page.evaluate(async () => {
    const { violations } = await window.axe.run(document, { iframes: false, resultTypes: ['violations'] });
    return violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.map((n) => n.target.join(' ')) }));
  });
  const counts = { critical: 0, serious: 0, moderate: 0, minor: 0 };
  for (const { impact, nodes } of found) counts[impact] += nodes.length;
  return { counts, found };
}


// The audit reads the page, the same whatever the server's build: a slowed (sanitized) run
// leaves it to the plain one.
const AUDIT = timeScale > 1 ? { skip: 'the page is audited in the plain build\'s run' } : {};

test('axe-core finds nothing critical or serious at rest, in each menu and each dialog', AUDIT, async () => {
  const context = await quillet.browser.newContext({ viewport: { width: 1000, height: 760 } });
  const page = await openDemo(context, quillet.server.url);
  const report = [];
  const check = async (state) => {
    const { counts, found } = await audit(page);
    const rules = [...new Set(found.map((v) => v.id))].join(' ');
    report.push(`${state}: ${Object.entries(counts).map(([impact, n]) => `${impact} ${n}`).join(', ')}${rules ? ` (${rules})` : ''}`);
    const bad = found.filter((v) => v.impact === 'critical' || v.impact === 'serious');
    assert.deepEqual(bad, [], `${state}: ${JSON.stringify(bad)}`);
  };
  await check('at rest');

  // The view itself: a multi-line text box with a name, in a frame with a title.
  assert.equal(await editor(page).locator('iframe').getAttribute('title'), 'Editing surface');
  assert.equal(await surface(page).getByRole('textbox', { name: 'Document' }).count(), 1);
  assert.equal(await inView(page, (doc) => doc.body.getAttribute('aria-multiline')), 'true');

  // Each menu of the toolbar, opened from the keyboard.
  const menuKeys = await editor(page).locator('.q-toolbar [aria-haspopup="menu"]')
    .evaluateAll((nodes) => nodes.map((node) => node.dataset.key));
  assert.ok(menuKeys.length >= 2, `menus: ${menuKeys}`);
  await surface(page).locator('body').click();
  await page.keyboard.press('Control+End');
  for (const key of menuKeys) {
    await page.keyboard.press('Alt+F10');
    await pressUntil(page, 'ArrowRight', `button:${key}`);
    await page.keyboard.press('ArrowDown');
    await editor(page).locator('.q-menu').waitFor();
    await until(async () => (await focused(page)).startsWith('entry:'), `the ${key} menu has the focus`);
    assert.equal(await editor(page).locator(`[data-key="${key}"]`).getAttribute('aria-expanded'), 'true');
    await check(`menu ${key}`);
    await page.keyboard.press('Escape');
    await editor(page).locator('.q-menu').waitFor({ state: 'detached' });
    assert.equal(await focused(page), `button:${key}`, 'Escape gives the focus back to the button');
    await page.keyboard.press('Escape');
    assert.equal(await focused(page), 'text');
  }

  // The context menu, from the keyboard.
  await page.keyboard.press('Shift+F10');
  await editor(page).locator('.q-menu').waitFor();
  await check('context menu');
  await page.keyboard.press('Escape');
  await editor(page).locator('.q-menu').waitFor({ state: 'detached' });
  assert.equal(await focused(page), 'text');

  // Each dialog the toolbar's buttons and menus open, and the boxes their dialogs open in
  // turn: each window is checked once, closed by Escape (by Enter when Escape does not
  // close it), and the focus ends back in the text.
  const audited = new Set();
  const topmost = () => editor(page).locator('.q-form.q-topmost').last();
  const windowShows = async (ms = 2500) => {
    try {
      await topmost().waitFor({ timeout: ms });
      return true;
    } catch {
      return false;
    }
  };
  const labelOf = async () => (await topmost().count()) === 0 ? null
    : topmost().evaluate((node) => node.dataset.form ?? node.dataset.dialog);
  const auditWindows = async (how) => {
    for (let label = await labelOf(); label !== null; label = await labelOf()) {
      await until(async () => /^field:/.test(await focused(page)), `${label} has the focus`);
      if (!audited.has(label)) {
        audited.add(label);
        await check(`dialog ${label} (${how})`);
      }
      for (const key of ['Escape', 'Enter']) {
        await page.keyboard.press(key);
        const closed = await until(async () => (await labelOf()) !== label, `${key} closes ${label}`, 2500)
          .then(() => true, () => false);
        if (closed) break;
      }
    }
    await until(async () => (await focused(page)) === 'text', `the focus is back in the text after ${how}`);
  };
  const toButton = async (key) => {
    await page.keyboard.press('Alt+F10');
    await pressUntil(page, 'ArrowRight', `button:${key}`);
  };
  const fromMenu = async (key, entry) => {
    await toButton(key);
    await page.keyboard.press('ArrowDown');
    await editor(page).locator('.q-menu').waitFor();
    await pressUntil(page, 'ArrowDown', `entry:${entry}`);
    await page.keyboard.press('Enter');
  };
  const buttonKeys = await editor(page).locator('.q-toolbar .q-kind-button:not(:disabled)')
    .evaluateAll((nodes) => nodes.map((node) => node.dataset.key));
  for (const key of buttonKeys) {
    await toButton(key);
    await page.keyboard.press('Enter');
    if (await windowShows()) await auditWindows(key);
    else await page.keyboard.press('Escape');
  }
  // The table's dialogs from inside the table; the file box from Insert Table.
  await surface(page).getByText('Room').click();
  const tableEntries = await (async () => {
    await toButton('Table');
    await page.keyboard.press('ArrowDown');
    await editor(page).locator('.q-menu').waitFor();
    const captions = await editor(page).locator('.q-menu-item:not([aria-disabled="true"])').allTextContents();
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    return captions.filter((caption) => caption.endsWith('...'));
  })();
  for (const entry of tableEntries) {
    await fromMenu('Table', entry);
    await windowShows();
    if (entry.startsWith('Insert')) {
      await pressUntil(page, 'Tab', 'field:cmdSelect');
      await page.keyboard.press('Enter');
      await editor(page).locator('[data-dialog="file"]').waitFor();
    }
    await auditWindows(entry);
  }
  // The input box: renaming a bookmark.
  await page.keyboard.press('Control+End');
  await toButton('Bookmark');
  await page.keyboard.press('Enter');
  await windowShows();
  await pressUntil(page, 'Tab', 'field:AnchorName');
  await page.keyboard.type('closing');
  await pressUntil(page, 'Tab', 'field:cmdAdd');
  await page.keyboard.press('Enter');
  const bookmarks = editor(page).locator('[data-form="frmBookmark"]');
  await bookmarks.waitFor({ state: 'detached' });
  await until(async () => (await focused(page)) === 'text', 'the text has the focus after adding a bookmark');
  await toButton('Bookmark');
  await page.keyboard.press('Enter');
  await bookmarks.waitFor();
  await pressUntil(page, 'Tab', 'field:lstBookmark');
  await page.keyboard.press('ArrowDown');
  await pressUntil(page, 'Tab', 'field:cmdRename');
  await page.keyboard.press('Enter');
  await editor(page).locator('[data-dialog="input"]').waitFor();
  await auditWindows('bookmark rename');
  report.push(`dialogs checked: ${[...audited].join(', ')}`);
  for (const wanted of ['frmHyperlink', 'frmImage', 'frmTable', 'frmBookmark', 'frmFind', 'msgbox', 'color', 'file', 'input']) {
    assert.ok(audited.has(wanted), `${wanted} was not checked`);
  }
  console.log(`axe-core findings (nodes by impact)\n  ${report.join('\n  ')}`);
  await context.close();
});

const PNG = 'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGP4z8AARAwQCgAf7gP9i18U1AAAAABJRU5ErkJggg==';

test('a person on the keyboard alone inserts a link, a table and a picture', async () => {
  const context = await quillet.browser.newContext({ viewport: { width: 1000, height: 760 } });
  const page = await openDemo(context, quillet.server.url);
  const shots = screenshotDir();
  let step = 0;
  const shot = (name) => page.screenshot({ path: join(shots, `keyboard-${String(++step).padStart(2, '0')}-${name}.png`) });
  const type = async (text) => {
    await page.keyboard.type(text);
    await untilView(page, (doc, wanted, all) => all().includes(wanted), text, `"${text}" shows`);
  };
  // Into the page: the subject, then the toolbar (one stop), then the text.
  await pressUntil(page, 'Tab', 'page:input', 3);
  await page.keyboard.press('Tab');
  assert.match(await focused(page), /^button:/, 'the toolbar follows the subject');
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'text', 'one Tab crosses the toolbar');
  await page.keyboard.press('Control+End');
  await page.keyboard.press('Enter');
  await type('Read the notes');
  await shot('typed');

  // A link: the word selected with the keys, the toolbar by Alt+F10, the dialog's fields by Tab.
  await page.keyboard.press('Control+Shift+ArrowLeft');
  await until(() => inView(page, (doc) => doc.getSelection().toString() === 'notes'), '"notes" is selected');
  await page.keyboard.press('Alt+F10');
  await pressUntil(page, 'ArrowRight', 'button:Hyperlink');
  await shot('toolbar-hyperlink');
  await page.keyboard.press('Enter');
  await editor(page).locator('[data-form="frmHyperlink"]').waitFor();
  await pressUntil(page, 'Tab', 'field:txtLink');
  await page.keyboard.type('http://example.com/notes');
  await shot('link-dialog');
  await page.keyboard.press('Enter');
  await editor(page).locator('[data-form="frmHyperlink"]').waitFor({ state: 'detached' });
  await untilView(page, (doc) => [...doc.querySelectorAll('a')].some((a) => a.textContent === 'notes' && a.getAttribute('href') === 'http://example.com/notes'),
    undefined, '"notes" links to the address');
  await until(async () => await focused(page) === 'text', 'the text has the focus again');
  await shot('link-inserted');

  // A table of 2 by 3 from the Table menu.
  await page.keyboard.press('Control+End');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Alt+F10');
  await pressUntil(page, 'ArrowRight', 'button:Table');
  await page.keyboard.press('ArrowDown');
  await editor(page).locator('.q-menu').waitFor();
  await pressUntil(page, 'ArrowDown', 'entry:Insert Table...');
  await shot('table-menu');
  await page.keyboard.press('Enter');
  const table = editor(page).locator('[data-form="frmTable"]');
  await table.waitFor();
  for (const [field, value] of [['NumRows', '2'], ['NumCols', '3']]) {
    await pressUntil(page, 'Tab', `field:${field}`);
    await page.keyboard.press('Control+A');
    await page.keyboard.type(value);
  }
  await shot('table-dialog');
  await page.keyboard.press('Enter');
  await table.waitFor({ state: 'detached' });
  await untilView(page, (doc) => [...doc.querySelectorAll('table')].some((t) => t.rows.length === 2 && [...t.rows].every((r) => r.cells.length === 3)),
    undefined, 'a table of 2 rows and 3 columns');
  await until(async () => await focused(page) === 'text', 'the text has the focus again');
  await shot('table-inserted');

  // A picture by its address, typed into the picture dialog.
  await page.keyboard.press('Alt+F10');
  await pressUntil(page, 'ArrowRight', 'button:Picture');
  await page.keyboard.press('Enter');
  const picture = editor(page).locator('[data-form="frmImage"]');
  await picture.waitFor();
  await pressUntil(page, 'Tab', 'field:ciuURL');
  await page.keyboard.type(`data:image/png;base64,${PNG}`);
  await pressUntil(page, 'Tab', 'field:txtText');
  await page.keyboard.type('A dot');
  await shot('picture-dialog');
  await page.keyboard.press('Enter');
  await picture.waitFor({ state: 'detached' });
  await untilView(page, (doc) => [...doc.querySelectorAll('img')].some((img) => img.complete && img.naturalWidth === 2),
    undefined, 'the picture shows');
  await until(async () => await focused(page) === 'text', 'the text has the focus again');
  await shot('picture-inserted');

  const posted = await page.evaluate(() => document.querySelector('quillet-editor').fetchValue());
  assert.match(posted, /<A href="http:\/\/example\.com\/notes">notes<\/A>/i);
  assert.match(posted, /<IMG[^>]*alt="?A dot"?/i);
  await context.close();
});

// The same keys against a stand-in server: what the element sends and where the focus goes.
const PAGE = `<!DOCTYPE html>
<meta charset="utf-8"><meta name="quillet-secret" content="s3cret">
<script type="module" src="/quillet-editor.js"></script>
<input id="before" aria-label="Before">
<quillet-editor name="body" style="width:600px;height:320px"></quillet-editor>`;

const TOOLBAR = [
  { key: 'Cut', kind: 'button', tip: 'Cut', enabled: false },
  { key: 'Copy', kind: 'button', tip: 'Copy', enabled: true },
  { key: '', kind: 'separator' },
  { key: 'Bold', kind: 'check', tip: 'Bold', enabled: true, pressed: false },
  { key: 'Table', kind: 'menu', tip: 'Table', enabled: true },
  { key: 'About', kind: 'button', tip: 'About', enabled: true },
];
const VIEW = { full: { head: [], bodyAttrs: [], children: [{ i: 1, t: 'p', a: [], c: [{ i: 2, x: 'Hello world' }] }] } };
const ITEMS = ['Insert Table', '-', 'Delete Row', 'Merge'].map((caption) =>
  ({ caption, enabled: caption !== 'Delete Row', checked: caption === 'Merge', visible: true, separator: caption === '-' }));

async function openStandIn() {
  const server = await startStaticServer();
  const page = await openWithFakeSocket(quillet.browser, server, PAGE);
  await deliver(page, { type: 'ready', session: 's', key: 'k' });
  await deliver(page, { type: 'state', toolbar: TOOLBAR, view: VIEW, selection: { anchor: [2, 5], focus: [2, 5] } });
  page.on('close', () => server.close());
  return page;
}

test('the chrome from the keyboard, against a stand-in server', async () => {
  const page = await openStandIn();
  const host = page.locator('quillet-editor');
  // The toolbar is one stop between the field before and the text.
  await page.locator('#before').focus();
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'button:Copy', 'the first button that can be pressed');
  assert.deepEqual(await host.locator('.q-button').evaluateAll((nodes) => nodes.map((n) => n.tabIndex)), [-1, 0, -1, -1, -1]);
  for (const [key, wanted] of [['ArrowRight', 'Bold'], ['End', 'About'], ['ArrowRight', 'Copy'], ['ArrowLeft', 'About'], ['Home', 'Copy'], ['ArrowRight', 'Bold']]) {
    await page.keyboard.press(key);
    assert.equal(await focused(page), `button:${wanted}`, key);
  }
  // A new toolbar from the server (Bold pressed) leaves the focus where it is.
  await page.keyboard.press('Space');
  assert.deepEqual(await sent(page, 'click'), [{ type: 'click', key: 'Bold' }]);
  await deliver(page, { type: 'state', toolbar: TOOLBAR.map((b) => (b.key === 'Bold' ? { ...b, pressed: true } : b)) });
  assert.equal(await focused(page), 'button:Bold');
  assert.equal(await host.locator('[data-key="Bold"]').getAttribute('aria-pressed'), 'true');
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'text', 'Tab leaves the toolbar for the text');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(page), 'button:Bold', 'the stop is the button last gone to');
  // Escape goes back to the text, the caret where it was; Alt+F10 comes back.
  await page.keyboard.press('Escape');
  assert.equal(await focused(page), 'text');
  assert.deepEqual(await page.evaluate(() => {
    const selection = document.querySelector('quillet-editor').shadowRoot.querySelector('iframe').contentDocument.getSelection();
    return [selection.focusNode.data, selection.focusOffset];
  }), ['Hello world', 5]);
  await page.keyboard.press('Alt+F10');
  assert.equal(await focused(page), 'button:Bold');

  // A toolbar menu: ArrowDown opens it on its first entry, the arrows skip what cannot be
  // chosen, Enter chooses, the focus goes back to the button; Escape dismisses.
  await page.keyboard.press('ArrowRight');
  await clearSent(page);
  await page.keyboard.press('ArrowDown');
  assert.deepEqual(await sent(page, 'click'), [{ type: 'click', key: 'Table' }]);
  const menu = { type: 'state', menu: { items: ITEMS, x: 0, y: 0, button: 'Table' } };
  await deliver(page, menu);
  assert.equal(await focused(page), 'entry:Insert Table');
  assert.equal(await host.locator('.q-menu').getAttribute('role'), 'menu');
  assert.deepEqual(await host.locator('.q-menu [data-index]').evaluateAll((nodes) => nodes.map((n) => n.getAttribute('role'))),
    ['menuitem', 'separator', 'menuitem', 'menuitemcheckbox']);
  assert.equal(await host.locator('[data-key="Table"]').getAttribute('aria-expanded'), 'true');
  for (const [key, wanted] of [['ArrowDown', 'Merge'], ['ArrowDown', 'Insert Table'], ['End', 'Merge'], ['Home', 'Insert Table'], ['ArrowUp', 'Merge']]) {
    await page.keyboard.press(key);
    assert.equal(await focused(page), `entry:${wanted}`, key);
  }
  await page.keyboard.press('Enter');
  assert.equal(await focused(page), 'button:Table');
  assert.equal(await host.locator('[data-key="Table"]').getAttribute('aria-expanded'), 'false');
  await page.keyboard.press('Enter');
  await deliver(page, menu);
  await page.keyboard.press('Escape');
  assert.equal(await focused(page), 'button:Table');
  assert.deepEqual(await sent(page, 'menu'), [{ type: 'menu', index: 3 }, { type: 'menu', dismiss: true }]);

  // The context menu from the text, at the caret: Shift+F10 and the context menu key.
  await page.keyboard.press('Escape');
  for (const key of ['Shift+F10', 'ContextMenu']) {
    await clearSent(page);
    await page.keyboard.press(key);
    const [context] = await sent(page, 'context');
    assert.deepEqual([context?.node, context?.offset], [2, 5], key);
    await deliver(page, { type: 'state', menu: { items: ITEMS, x: context.x, y: context.y, button: null } });
    assert.equal(await focused(page), 'entry:Insert Table', key);
    await page.keyboard.press('Escape');
    assert.equal(await focused(page), 'text', key);
  }
  await page.close();
});

test('a dialog holds the focus, names itself and its fields, and gives the focus back', async () => {
  const page = await openStandIn();
  const host = page.locator('quillet-editor');
  await page.locator('quillet-editor iframe').contentFrame().locator('body').click();
  const controls = [
    { name: 'lblRows', kind: 'label', caption: 'Rows:' },
    { name: 'NumRows', kind: 'text', text: '2' },
    { name: 'cboType', kind: 'combo', text: 'http:', items: ['http:', 'ftp:'], listIndex: 0 },
    { name: 'chkWrap', kind: 'check', caption: 'Wrap', value: 1 },
    { name: 'cmdOk', kind: 'button', caption: 'OK', default: true },
    { name: 'cmdCancel', kind: 'button', caption: 'Cancel' },
  ];
  await deliver(page, { type: 'state', forms: [{ id: 4, name: 'frmTable', caption: 'Insert Table', modal: true, controls }] });
  const form = host.locator('[data-form="frmTable"]');
  assert.equal(await focused(page), 'field:NumRows');
  assert.equal(await form.getAttribute('role'), 'dialog');
  assert.equal(await page.getByRole('dialog', { name: 'Insert Table' }).count(), 1, 'the dialog is named by its caption');
  assert.equal(await page.getByRole('textbox', { name: 'Rows:' }).count(), 1, 'the field is named by its label');
  assert.equal(await page.getByRole('textbox', { name: 'Rows:' }).getAttribute('data-name'), 'NumRows');
  assert.equal(await page.getByRole('combobox', { name: 'Insert Table' }).count(), 1, 'a field without a label goes by the caption');
  assert.ok(await host.locator('.q-toolbar').evaluate((node) => node.inert), 'the toolbar is out of reach');
  // Tab goes round the form's own controls, both ways.
  const round = [];
  for (let n = 0; n < 6; ++n) {
    await page.keyboard.press('Tab');
    round.push(await focused(page));
  }
  assert.deepEqual(round, ['cboType', 'chkWrap', 'cmdOk', 'cmdCancel', 'Close', 'NumRows'].map((f) => `field:${f}`));
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(page), 'field:Close');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(page), 'field:cmdCancel', 'Shift+Tab goes round from the first control to the last');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'field:NumRows');
  // Typing runs ahead of the server's echoes: an answer to an earlier keystroke neither
  // takes the focus nor the later characters; the server's value once it handled the last
  // keystroke (here a rewrite of its own) replaces the field's.
  const withRows = (text, ack) => ({ type: 'state', ack, forms: [{ id: 4, name: 'frmTable', caption: 'Insert Table', modal: true,
    controls: controls.map((c) => (c.name === 'NumRows' ? { ...c, text } : c)) }] });
  await page.keyboard.press('Control+A');
  await page.keyboard.type('345');
  for (const echo of ['3', '34']) {
    await deliver(page, withRows(echo));
    assert.equal(await host.locator('[data-name="NumRows"]').inputValue(), '345', `after the echo ${echo}`);
    assert.equal(await focused(page), 'field:NumRows');
  }
  await deliver(page, withRows('40', 1e6));
  assert.equal(await host.locator('[data-name="NumRows"]').inputValue(), '40');
  // A message box on top: named by its title, described by its prompt; closing it gives the
  // focus back to the form's field.
  await deliver(page, { type: 'state', dialog: { kind: 'msgbox', prompt: 'Too many rows.', title: 'Table', style: 0 } });
  assert.equal(await page.getByRole('alertdialog', { name: 'Table' }).getAttribute('aria-describedby'), 'q-dialog-prompt');
  assert.equal(await focused(page), 'field:OK');
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'field:OK', 'Tab stays in the message box');
  await deliver(page, { type: 'state', dialog: null });
  assert.equal(await focused(page), 'field:NumRows');
  // The input box's field is named by its prompt.
  await deliver(page, { type: 'state', dialog: { kind: 'input', prompt: 'Name:', title: 'Bookmark', text: '' } });
  assert.equal(await page.getByRole('textbox', { name: 'Name:' }).count(), 1);
  await deliver(page, { type: 'state', dialog: null });
  // The last window closed: the text has the focus again.
  await deliver(page, { type: 'state', forms: [] });
  assert.equal(await focused(page), 'text');
  assert.ok(!await host.locator('.q-toolbar').evaluate((node) => node.inert));
  await page.close();
});
