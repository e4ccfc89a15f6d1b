// The page's language: the locale attribute is a language tag the server looks up among
// its own localization documents (or a whole document of the page's), never a path or an
// address; the chrome around the view speaks that language too. And a table without a
// border shows its cells in the view, while the value stays as written.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { addEditor, button, editor, form, inView, menuEntry, openDemo, surface, untilView } from './lib/editor_page.mjs';
import { deliver, openWithFakeSocket } from './lib/fake_socket.mjs';
import { serverAndBrowser, startStaticServer, until, waitMs } from './lib/harness.mjs';

const quillet = serverAndBrowser();

// What the Bold button's tool tip and the view's title read for each locale attribute.
const GERMAN = ['Fett', 'Bearbeitungsfläche'];
const ENGLISH = ['Bold', 'Editing surface'];
const TAGS = [
  ['de-DE', GERMAN],
  ['de', GERMAN],
  ['DE_de', GERMAN],
  ['en-GB', ENGLISH],
  ['xx-YY', ENGLISH],
  ['<locale><btnBold>Gras</btnBold><pgSurface>Surface</pgSurface></locale>', ['Gras', 'Surface']],
  // Hostile values: no tag, so they never leave the page.
  ['../../etc/passwd', ENGLISH, true],
  ['http://x/', ENGLISH, true],
  ['file:///etc/', ENGLISH, true],
];

test('a language tag picks the server\'s document, quietly falling back to English', async () => {
  const context = await quillet.browser.newContext();
  const requests = [];
  const frames = [];
  context.on('request', (request) => requests.push(request.url()));
  const page = await openDemo(context, quillet.server.url);
  page.on('websocket', (socket) => socket.on('framesent', ({ payload }) => frames.push(String(payload))));
  for (const [tag, [bold, surfaceTitle], hostile] of TAGS) {
    const n = await addEditor(page, '<p>Hallo</p>', { locale: tag });
    const host = editor(page, n);
    await until(async () => await button(page, 'Bold', n).getAttribute('title') === bold,
      `${tag}: the Bold button reads ${bold}`);
    assert.equal(await host.locator('iframe').getAttribute('title'), surfaceTitle, tag);
    // No error box: neither the element's message nor a message box from the control.
    await page.waitForTimeout(waitMs(300));
    assert.equal(await host.locator('.q-message').isHidden(), true, `${tag}: a message shows`);
    assert.equal(await host.locator('.q-dialog').count(), 0, `${tag}: a message box shows`);
    if (hostile) {
      assert.deepEqual(requests.filter((url) => url.includes('passwd') || url.startsWith('http://x/') ||
        url.startsWith('file:')), [], `${tag}: a request left`);
      assert.deepEqual(frames.filter((frame) => frame.includes(tag)), [], `${tag}: the server was sent it`);
    }
  }
  await context.close();
});

test('the colour chooser and a form\'s close button speak German on a German page', async () => {
  const context = await quillet.browser.newContext();
  const page = await openDemo(context, quillet.server.url);
  const n = await addEditor(page, '<p>Farbe</p>', { locale: 'de-DE' });
  await surface(page, n).getByText('Farbe').click();
  await button(page, 'FontColor', n).click();
  const chooser = editor(page, n).locator('.q-dialog[data-dialog="color"]');
  await chooser.waitFor();
  assert.equal(await chooser.locator('.q-title-text').textContent(), 'Farbe');
  assert.deepEqual(await chooser.locator('.q-dialog-buttons button').allTextContents(), ['OK', 'Abbrechen']);
  await chooser.locator('[data-name="Cancel"]').click();
  await chooser.waitFor({ state: 'detached' });
  await button(page, 'Table', n).click();
  await menuEntry(page, 'Tabelle einfügen', n).click();
  const table = form(page, 'frmTable', n);
  await table.waitFor();
  assert.equal(await table.locator('.q-close').getAttribute('title'), 'Schließen');
  await table.locator('[data-name="cmdCancel"]').click();
  await table.waitFor({ state: 'detached' });
  await context.close();
});

test('a table without a border shows dashed cells in the view, and its value stays as written', async () => {
  const context = await quillet.browser.newContext();
  const page = await openDemo(context, quillet.server.url);
  const n = await addEditor(page, '<p>Before</p>' +
    '<table><tr><td>none</td></tr></table>' +
    '<table border="0"><tr><td>zero</td></tr></table>' +
    '<table border="1"><tr><td>one</td></tr></table>' +
    '<table style="border: 2px solid red"><tr><td>styled</td></tr></table>');
  const outlines = () => inView(page, (doc) => Object.fromEntries([...doc.querySelectorAll('td')]
    .map((cell) => [cell.textContent, getComputedStyle(cell).outlineStyle])), undefined, n);
  assert.deepEqual(await outlines(), { none: 'dashed', zero: 'dashed', one: 'none', styled: 'none' });

  // Insert Table makes a table without a border: its cells show, its value has no guide.
  await surface(page, n).getByText('Before').click();
  await button(page, 'Table', n).click();
  await menuEntry(page, 'Insert Table', n).click();
  const table = form(page, 'frmTable', n);
  await table.waitFor();
  await table.locator('[data-name="NumRows"]').fill('2');
  await table.locator('[data-name="NumCols"]').fill('2');
  await table.locator('[data-name="cmdOk"]').click();
  await table.waitFor({ state: 'detached' });
  await untilView(page, (doc) => doc.querySelectorAll('table').length === 5, undefined, 'the new table', n);
  const inserted = await inView(page, (doc) => [...doc.querySelectorAll('table')[0].querySelectorAll('td')]
    .map((cell) => getComputedStyle(cell).outlineStyle), undefined, n);
  assert.deepEqual(inserted, ['dashed', 'dashed', 'dashed', 'dashed']);
  const value = await page.evaluate((at) => document.querySelectorAll('quillet-editor')[at].fetchValue(), n);
  const first = value.slice(value.search(/<table/i), value.search(/<\/table>/i));
  assert.ok(first.length > 0, value);
  assert.doesNotMatch(first, /class=|style=|outline|dashed|q-/i, 'the view\'s guide reached the value');
  assert.doesNotMatch(value, /outline|dashed/i);
  await context.close();
});

// The element's own texts (reconnecting, lost, restored, draft, message box buttons) come
// from the server's ready; without them they are English.
test('the element\'s notices and message box buttons take the texts of ready', async () => {
  const server = await startStaticServer();
  try {
    const page = await openWithFakeSocket(quillet.browser, server, `<!DOCTYPE html>
<meta charset="utf-8"><meta name="quillet-secret" content="s">
<script type="module" src="/quillet-editor.js"></script>
<quillet-editor locale="de-DE" style="width:500px;height:200px"><template><p>x</p></template></quillet-editor>`);
    const hello = await page.evaluate(() => window.quilletSockets[0].sent[0]);
    assert.equal(hello.params.locale, 'de-DE');
    await deliver(page, { type: 'ready', session: 's1', key: 'k1', texts: {
      stdYes: 'Ja', stdNo: 'Nein', stdCancel: 'Abbrechen', pgReconnecting: 'Verbindung wird wiederhergestellt…',
      pgRestored: 'Wiederhergestellt.', unknown: 'ignored', stdOK: 42,
    } });
    const host = page.locator('quillet-editor');
    await deliver(page, { type: 'state', dialog: { kind: 'msgbox', prompt: 'Speichern?', style: 3 } });
    assert.deepEqual(await host.locator('.q-dialog-buttons button').allTextContents(), ['Ja', 'Nein', 'Abbrechen']);
    await deliver(page, { type: 'state', dialog: { kind: 'msgbox', prompt: 'Gut', style: 0 } });
    assert.deepEqual(await host.locator('.q-dialog-buttons button').allTextContents(), ['OK'],
      'a text that is not a string keeps English');
    // The connection drops: the element says so in German while it reconnects.
    await page.evaluate(() => window.quilletSockets[0].close());
    await until(async () => (await host.locator('.q-connection').textContent()) === 'Verbindung wird wiederhergestellt…',
      'the reconnecting notice in German');
    await page.waitForFunction(() => window.quilletSockets.length === 2);
    await deliver(page, { type: 'gone' }, 1);
    await deliver(page, { type: 'ready', session: 's2', key: 'k2', texts: { pgRestored: 'Wiederhergestellt.' } }, 1);
    assert.equal(await host.locator('.q-message').textContent(), 'Wiederhergestellt.');
    await page.close();
  } finally {
    await server.close();
  }
});
