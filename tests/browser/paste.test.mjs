// Pasting into the editor at a distance (150 ms round trip): Word captures keep what the
// command-line office clean-up keeps and lose the office markup, a web page's bold and
// links stay, a hostile paste comes back harmless, plain text keeps its paragraphs and line
// breaks, a drop pastes, and one undo takes a paste back.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { editor, inView, surface, waitReady } from './lib/editor_page.mjs';
import { startDelayProxy } from './lib/delay_proxy.mjs';
import { launchBrowser, startQuillet, until, waitMs } from './lib/harness.mjs';
import { freePort, personToken } from './lib/tokens.mjs';

const CAPTURES = '/work/shared/corpus/word';
const ROUND_TRIP = 150;
const fixture = {};
const KEY = randomBytes(32).toString('hex');

before(async () => {
  fixture.port = await freePort();
  fixture.proxy = await startDelayProxy({ target: `http://127.0.0.1:${fixture.port}/` });
  const dir = mkdtempSync(join(tmpdir(), 'quillet-paste-'));
  writeFileSync(join(dir, 'jwt.key'), KEY);
  fixture.options = join(dir, 'options.xml');
  writeFileSync(fixture.options, '<options><filter office="thorough"/></options>');
  const config = join(dir, 'serve.xml');
  writeFileSync(config, `<quillet-serve>
  <property name="Options">&lt;options>&lt;filter office="thorough"/>&lt;/options></property>
  <embedding><token-key file="jwt.key"/></embedding></quillet-serve>`);
  fixture.server = await startQuillet({
    args: ['--port', String(fixture.port), '--config', config, '--public-url', fixture.proxy.url],
  });
  fixture.browser = await launchBrowser();
});

after(async () => {
  await fixture.browser?.close();
  await fixture.proxy?.close();
  if (fixture.server) assert.equal(await fixture.server.stop(), 0, 'quillet serve ended with an error');
});

// A page with one editor holding html, through the proxy at the round trip.
async function openEditor(html) {
  fixture.proxy.setRoundTrip(0);
  const context = await fixture.browser.newContext();
  const page = await context.newPage();
  page.setDefaultTimeout(waitMs(30000));
  await page.goto(fixture.proxy.url);
  await page.evaluate(([first, pass]) => {
    const old = document.querySelector('quillet-editor');
    const node = document.createElement('quillet-editor');
    node.setAttribute('name', 'body');
    node.setAttribute('token', pass);
    node.setAttribute('value', first);
    node.style.cssText = 'display:block;width:700px;height:300px';
    old.replaceWith(node);
    window.pwned = 0;
  }, [html, personToken(KEY)]);
  await waitReady(page, 0);
  fixture.proxy.setRoundTrip(ROUND_TRIP);
  return { context, page };
}

const serverValue = (page) => editor(page).evaluate((node) => node.fetchValue());

// Puts the caret at the end of the document, as a person's click and Ctrl+End do.
async function caretAtEnd(page) {
  await surface(page).locator('body').click();
  await page.keyboard.press('Control+End');
  await page.waitForTimeout(waitMs(ROUND_TRIP * 2));
}

// A paste as the browser reports it: a beforeinput carrying the clipboard's data.
function paste(page, data, inputType = 'insertFromPaste') {
  return inView(page, (doc, [items, type]) => {
    const transfer = new DataTransfer();
    for (const [kind, value] of Object.entries(items)) transfer.setData(kind, value);
    doc.body.dispatchEvent(new InputEvent('beforeinput', {
      inputType: type, dataTransfer: transfer, bubbles: true, cancelable: true,
    }));
  }, [data, inputType]);
}

// A drop from outside the editor at the end of the text containing `at`.
function drop(page, data, at) {
  return inView(page, (doc, [items, target]) => {
    const walker = doc.createTreeWalker(doc.body, NodeFilter.SHOW_TEXT);
    let node = walker.nextNode();
    while (node && !node.data.includes(target)) node = walker.nextNode();
    const range = doc.createRange();
    range.setStart(node, node.data.length);
    const box = range.getBoundingClientRect();
    const transfer = new DataTransfer();
    for (const [kind, value] of Object.entries(items)) transfer.setData(kind, value);
    doc.body.dispatchEvent(new DragEvent('drop', {
      dataTransfer: transfer, clientX: box.right, clientY: box.top + box.height / 2,
      bubbles: true, cancelable: true,
    }));
  }, [data, at]);
}

// Answers Yes when the office clean-up question comes; resolves once the value holds what
// settled says.
async function settleAnswering(page, settled, message) {
  const yes = editor(page).locator('[data-dialog="msgbox"] button', { hasText: 'Yes' });
  let value = '';
  await until(async () => {
    if (await yes.count() > 0) await yes.first().click().catch(() => {});
    value = await serverValue(page);
    return settled(value);
  }, message, 60000).catch((error) => {
    throw new Error(`${error.message}: ${value}`);
  });
  return value;
}

// What a piece of HTML keeps that a person sees: its text, bold, italic, links, tables
// and lists.
function features(page, html) {
  return page.evaluate((source) => {
    const doc = new DOMParser().parseFromString(source, 'text/html');
    const text = (node) => node.textContent.replace(/\u00a0/g, ' ').replace(/\s+/g, ' ').trim();
    const texts = (selector) => [...doc.body.querySelectorAll(selector)].map(text).filter(Boolean);
    return {
      text: text(doc.body),
      bold: texts('b, strong'),
      italic: texts('i, em'),
      links: [...doc.body.querySelectorAll('a[href]')].map((a) => [a.getAttribute('href'), text(a)]),
      cells: texts('td, th'),
      items: texts('li'),
      lists: [...doc.body.querySelectorAll('ol, ul')].map((list) => list.localName),
    };
  }, html);
}

const OFFICE_MARKUP = /mso-|class="?Mso|<!--\[if|<!\[if|<o:p|<\/o:p/i;

// Captures with bold, italic, a link, a table and a list.
const CAPTURE_TABLE = [
  ['ck4-pfw-Bold-word2007-ie8.html', 'bold'],
  ['ck4-pfw-Italic-word2013-ie11.html', 'italic'],
  ['ck5-link-within-text--input.word2016.html', 'links'],
  ['ck4-pfw-Simple_table-word2013-firefox.html', 'cells'],
  ['ck5-list-simple--input.word2016.html', 'items'],
];

test('Word captures keep what the office clean-up keeps and lose the office markup', async () => {
  for (const [name, kept] of CAPTURE_TABLE) {
    const html = readFileSync(join(CAPTURES, name), 'utf8');
    const expected = execFileSync(process.env.QUILLET_BIN,
      ['--clean-office', 'yes', '--options', fixture.options, join(CAPTURES, name)],
      { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    const { context, page } = await openEditor('');
    const empty = await serverValue(page);
    await caretAtEnd(page);
    await paste(page, { 'text/html': html, 'text/plain': 'plain' });
    const want = await features(page, expected);
    assert.ok(want[kept].length > 0, `${name}: the clean-up keeps ${kept}`);
    const value = await settleAnswering(page, (v) => v !== empty, `${name} is pasted`);
    assert.deepEqual(await features(page, value), want, `${name}: ${value}`);
    assert.doesNotMatch(value, OFFICE_MARKUP, name);
    const view = await inView(page, (doc) => doc.body.innerHTML);
    assert.doesNotMatch(view, OFFICE_MARKUP, `${name} in the view`);
    await context.close();
  }
});

test('a web page keeps bold and links, a hostile paste comes back harmless, a drop pastes', async () => {
  const { context, page } = await openEditor('<p>Start</p>');
  await caretAtEnd(page);
  await paste(page, {
    'text/html': '<meta charset="utf-8"><p>Visit <b>our</b> <a href="https://example.com/x">site</a></p>',
    'text/plain': 'Visit our site',
  });
  let value = await settleAnswering(page, (v) => /site/.test(v), 'the web page is pasted');
  assert.match(value, /<(b|strong)>our<\/(b|strong)>/i, value);
  assert.match(value, /<a href="https:\/\/example.com\/x">site<\/a>/i, value);

  await caretAtEnd(page);
  await paste(page, {
    'text/html': '<p>Evil<img src="x.png" onerror="top.pwned = 1; parent.pwned = 1">' +
      '<a href="javascript:top.pwned = 2">bad</a><svg onload="top.pwned = 3"></svg></p>' +
      '<script>top.pwned = 4</script><iframe srcdoc="<script>top.pwned = 5</script>"></iframe>',
  });
  value = await settleAnswering(page, (v) => /bad/.test(v), 'the hostile paste is pasted');
  await surface(page).getByText('bad', { exact: true }).click();
  await page.waitForTimeout(waitMs(500));
  assert.equal(await page.evaluate(() => window.pwned), 0);
  assert.doesNotMatch(value, /onerror|onload|javascript:|<script|<iframe|srcdoc/i, value);
  const live = await inView(page, (doc) => [doc.body, ...doc.body.querySelectorAll('*')].flatMap((node) =>
    [...node.attributes].filter((a) => /^on/i.test(a.name) || /script:/i.test(a.value)).map((a) => `${node.localName} ${a.name}`))
    .concat([...doc.querySelectorAll('script, iframe, svg')].map((node) => node.localName)));
  assert.deepEqual(live, []);

  await drop(page, { 'text/html': '<i>Dropped</i>', 'text/plain': 'Dropped' }, 'bad');
  value = await settleAnswering(page, (v) => /Dropped/.test(v), 'the drop is pasted');
  assert.match(value, /<(i|em)>Dropped<\/(i|em)>/i, value);
  await context.close();
});

test('plain text keeps its paragraphs and line breaks, escaped, and one undo takes it back', async () => {
  const { context, page } = await openEditor('<p>Start</p>');
  const before = await serverValue(page);
  await caretAtEnd(page);
  await paste(page, { 'text/plain': 'one\r\ntwo\n\nthree\rfour\r\n\r\n\r\nfive <b>not bold</b>' });
  const value = await settleAnswering(page, (v) => /five/.test(v), 'the text is pasted');
  const paragraphs = await page.evaluate((source) => {
    const doc = new DOMParser().parseFromString(source, 'text/html');
    return [...doc.body.querySelectorAll('p')].map((p) => p.innerHTML.replace(/&nbsp;|\u00a0/g, ' ').trim());
  }, value);
  assert.deepEqual(paragraphs.slice(-3).map((p) => p.replace(/^Start/, '')),
    ['one<br>two', 'three<br>four', 'five &lt;b&gt;not bold&lt;/b&gt;'], value);

  await surface(page).locator('body').click();
  await page.keyboard.press('Control+z');
  await until(async () => (await serverValue(page)) === before, 'one undo takes the paste back', 30000)
    .catch(async (error) => { throw new Error(`${error.message}: ${await serverValue(page)}`); });
  await context.close();
});
