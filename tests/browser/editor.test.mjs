// A person's path through the demo page of `quillet serve`: typing, formatting from the
// toolbar and its menus, the link and table dialogs, a spelling suggestion from the
// context menu, and the form's post carrying the control's HTML.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';

import {
  button, caretAfter, editor, form, inView, menuEntry, openDemo, selectWord, surface, untilView, viewText,
} from './lib/editor_page.mjs';
import { screenshotDir, serverAndBrowser, startQuillet, until, waitMs } from './lib/harness.mjs';

const quillet = serverAndBrowser();

const hasText = (doc, wanted, text) => text().includes(wanted);

test('a person writes, formats, links, adds a table and undoes it, fixes a word and posts', async () => {
  const context = await quillet.browser.newContext({ viewport: { width: 1000, height: 760 } });
  const page = await openDemo(context, quillet.server.url);
  const shots = screenshotDir();

  // Start from an empty document and type a paragraph with one misspelled word.
  await page.evaluate(() => { document.querySelector('quillet-editor').value = ''; });
  await untilView(page, (doc, arg, text) => text().trim() === '', undefined, 'the document is empty');
  await surface(page).locator('body').click();
  const paragraph = 'The quick brown fox jumps over teh lazy dog.';
  await page.keyboard.type(paragraph);
  await untilView(page, hasText, paragraph, 'the typed paragraph shows');

  // Bold a word with the button.
  await selectWord(page, 'quick');
  await button(page, 'Bold').click();
  await untilView(page, (doc) => [...doc.querySelectorAll('b, strong')].some((n) => n.textContent === 'quick'),
    undefined, '"quick" is bold');
  await until(async () => (await button(page, 'Bold').getAttribute('aria-pressed')) === 'true', 'Bold shows pressed');

  // A font size from the button's menu.
  await selectWord(page, 'brown');
  await button(page, 'FontSize').click();
  await menuEntry(page, '18 pt').click();
  await untilView(page, (doc) => [...doc.querySelectorAll('font[size]')].some((n) => n.textContent === 'brown' && n.getAttribute('size') === '5'),
    undefined, '"brown" is in size 5');

  // A link through the dialog.
  await selectWord(page, 'fox');
  await button(page, 'Hyperlink').click();
  const link = form(page, 'frmHyperlink');
  await link.waitFor();
  await link.locator('[data-name="txtLink"]').fill('http://example.com/fox');
  await page.screenshot({ path: join(shots, 'editor-with-dialog.png') });
  await link.locator('[data-name="cmdOK"]').click();
  await link.waitFor({ state: 'detached' });
  await untilView(page, (doc) => [...doc.querySelectorAll('a')].some((n) => n.textContent === 'fox' && n.getAttribute('href') === 'http://example.com/fox'),
    undefined, '"fox" links to the address');

  // A table of 2 rows and 3 columns at the end; undo takes it away, and it is inserted again.
  const insertTable = async () => {
    await caretAfter(page, 'lazy dog.');
    await button(page, 'Table').click();
    await menuEntry(page, 'Insert Table').click();
    const table = form(page, 'frmTable');
    await table.waitFor();
    await table.locator('[data-name="NumRows"]').fill('2');
    await table.locator('[data-name="NumCols"]').fill('3');
    await table.locator('[data-name="cmdOk"]').click();
    await table.waitFor({ state: 'detached' });
    await untilView(page, (doc) => {
      const rows = doc.querySelectorAll('table tr');
      return rows.length === 2 && [...rows].every((row) => row.cells.length === 3);
    }, undefined, 'a table of 2 rows and 3 columns');
  };
  await insertTable();
  await button(page, 'Undo').click();
  await untilView(page, (doc) => doc.querySelector('table') === null, undefined, 'undo took the table away');
  assert.equal(await inView(page, (doc) => doc.querySelector('a')?.textContent), 'fox', 'undo took more than the table');
  await insertTable();

  // Spelling as you type marks "teh"; its context menu offers "the".
  await button(page, 'SpellAYT').click();
  await until(async () => (await button(page, 'SpellAYT').getAttribute('aria-pressed')) === 'true', 'spelling as you type is on');
  await page.waitForTimeout(waitMs(2500));
  const word = await selectWord(page, 'teh');
  await page.mouse.click(word.x, word.y);
  await page.mouse.click(word.x, word.y, { button: 'right' });
  const suggestion = editor(page).locator('.q-menu [data-index="0"]');
  await suggestion.waitFor();
  assert.equal((await suggestion.textContent()).trim(), 'the');
  await page.screenshot({ path: join(shots, 'editor-with-context-menu.png') });
  await suggestion.click();
  await untilView(page, hasText, 'over the lazy dog.', 'the suggestion replaced the word');

  // The form posts the control's HTML.
  await page.getByRole('button', { name: 'Send' }).click();
  await page.waitForURL(/\/echo$/);
  const posted = await page.locator('#posted-body').textContent();
  assert.match(posted, /<B>quick<\/B>/i);
  assert.match(posted, /<FONT size="?5"?>brown<\/FONT>/i);
  assert.match(posted, /<A href="http:\/\/example\.com\/fox">fox<\/A>/i);
  assert.match(posted, /over(&nbsp;| )the(&nbsp;| )lazy/);
  assert.equal((posted.match(/<TR[ >]/gi) ?? []).length, 2, posted);
  assert.equal((posted.match(/<TD[ >]/gi) ?? []).length, 6);
  assert.doesNotMatch(posted, /q-|data-/, 'the page\'s own marks reached the HTML');
  await context.close();
});

test('the element\'s value and the view follow each other', async () => {
  const context = await quillet.browser.newContext();
  const page = await openDemo(context, quillet.server.url);
  await page.evaluate(() => { document.querySelector('quillet-editor').value = '<p>Set <i>from</i> the page</p>'; });
  await untilView(page, (doc) => doc.querySelector('i')?.textContent === 'from', undefined, 'the view shows the new value');
  const fresh = await page.evaluate(() => document.querySelector('quillet-editor').fetchValue());
  assert.match(fresh, /<I>from<\/I>/i);
  assert.equal(await page.evaluate(() => document.querySelector('quillet-editor').value), fresh);
  assert.equal(await viewText(page), 'Set from the page');
  await context.close();
});

test('a refused or lost connection is said in the element', async () => {
  const context = await quillet.browser.newContext();
  const page = await openDemo(context, quillet.server.url);
  // A wrong secret is refused, and the element says why.
  await page.evaluate(() => {
    const node = document.createElement('quillet-editor');
    node.setAttribute('secret', 'wrong');
    document.body.append(node);
  });
  await editor(page, 1).locator('.q-message').waitFor();
  assert.match(await editor(page, 1).locator('.q-message').textContent(), /refused this page: the page's secret is not this server's/);
  await context.close();

  // A server that goes away.
  const own = await startQuillet();
  const other = await quillet.browser.newContext();
  const lost = await openDemo(other, own.url);
  assert.equal(await own.stop(), 0, 'quillet serve ended with an error');
  await editor(lost).locator('.q-message').waitFor();
  assert.match(await editor(lost).locator('.q-message').textContent(), /connection .* lost/i);
  await other.close();
});

test('pictures of the document load through the server', async () => {
  const context = await quillet.browser.newContext();
  const page = await openDemo(context, quillet.server.url);
  const png = 'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGP4z8AARAwQCgAf7gP9i18U1AAAAABJRU5ErkJggg==';
  await page.evaluate((data) => {
    document.querySelector('quillet-editor').value = `<p>A dot: <img src="data:image/png;base64,${data}" width="20" height="20"></p>`;
  }, png);
  await untilView(page, (doc) => doc.querySelector('img')?.complete && doc.querySelector('img').naturalWidth === 2,
    undefined, 'the picture loaded');
  const src = await inView(page, (doc) => doc.querySelector('img').getAttribute('src'));
  assert.match(src, /^\/picture\?s=[0-9a-f]+&n=\d+&route=[0-9a-f]+$/);
  await context.close();
});
