// A document that carries a picture with an error handler, a javascript: link and a script
// runs none of them in the page: not when it arrives, not when the person clicks the link.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { addEditor, editor, inView, openDemo, surface, untilView } from './lib/editor_page.mjs';
import { deliver, openWithFakeSocket } from './lib/fake_socket.mjs';
import { serverAndBrowser, startStaticServer, waitMs } from './lib/harness.mjs';

const HOSTILE = '<p>Look <img src="x" onerror="top.pwned = 1; parent.pwned = 1">' +
  '<a href="javascript:top.pwned = 2">here</a> and ' +
  '<a href=" jav&#x09;ascript:top.pwned = 3">there</a></p>' +
  '<script>top.pwned = 4</script>' +
  '<p onmouseover="top.pwned = 5">Hover me</p>' +
  '<svg onload="top.pwned = 6"></svg><iframe srcdoc="<script>top.pwned = 7</script>"></iframe>';

const quillet = serverAndBrowser();

const ways = [
  ['as the first value of a new editor', (page) => addEditor(page, HOSTILE)],
  ['written through the value property', async (page) => {
    await page.evaluate((html) => { document.querySelector('quillet-editor').value = html; }, HOSTILE);
    return 0;
  }],
];

for (const [how, load] of ways) {
  test(`a hostile document ${how} runs nothing`, async () => {
    const context = await quillet.browser.newContext();
    const page = await openDemo(context, quillet.server.url);
    await page.evaluate(() => { window.pwned = 0; });
    const n = await load(page);
    await untilView(page, (doc, arg, text) => text().includes('Hover me'), undefined, 'the document shows', n);
    const start = page.url();
    for (const text of ['here', 'there']) {
      await surface(page, n).getByText(text, { exact: true }).click();
      await surface(page, n).getByText(text, { exact: true }).click({ modifiers: ['Control'] });
    }
    await surface(page, n).getByText('Hover me').hover();
    await page.waitForTimeout(waitMs(500));
    assert.equal(await page.evaluate(() => window.pwned), 0);
    assert.equal(page.url(), start, 'the page navigated');
    assert.equal(context.pages().length, 1, 'a link opened a page');
    assert.equal(await editor(page, n).locator('iframe').getAttribute('sandbox'), 'allow-same-origin');
    const live = await inView(page, (doc) => [doc.body, ...doc.body.querySelectorAll('*')].flatMap((node) =>
      [...node.attributes].filter((a) => /^on/i.test(a.name) || /script:/i.test(a.value)).map((a) => `${node.localName} ${a.name}`))
      .concat([...doc.querySelectorAll('script, iframe, svg')].map((node) => node.localName)), undefined, n);
    assert.deepEqual(live, []);
    await context.close();
  });
}

// Addresses of another host in styles, media, embedded objects and pictures: the page asks
// only its own server for anything (pictures through /picture), and the frame's policy
// allows nothing else.
const ELSEWHERE = 'http://127.0.0.2:9';
const OUTSIDE = `<p id="first" style="background:url(${ELSEWHERE}/a.png)">Styled</p>` +
  `<p style="background-image:\\75 rl(${ELSEWHERE}/b.png); color: blue">Escaped</p>` +
  `<p style="background:u\\rl(${ELSEWHERE}/c.png); list-style-image:url(/**/${ELSEWHERE}/d.png)">Tricked</p>` +
  `<p><a href="${' '.repeat(70)}javascript:top.pwned = 8">far</a></p>` +
  `<style>@import url(${ELSEWHERE}/e.css); p { border: 1px solid red } ` +
  `div { background: url(${ELSEWHERE}/f.png) } @font-face { font-family: x; src: url(${ELSEWHERE}/g.woff) }</style>` +
  `<video src="${ELSEWHERE}/v.mp4" poster="${ELSEWHERE}/p.png"></video>` +
  `<audio src="${ELSEWHERE}/a.ogg"><source src="${ELSEWHERE}/s.ogg"><track src="${ELSEWHERE}/t.vtt"></audio>` +
  `<input type="image" src="${ELSEWHERE}/i.png"><table background="${ELSEWHERE}/t.png"><tr><td>Cell</td></tr></table>` +
  `<object data="${ELSEWHERE}/o.swf"></object><embed src="${ELSEWHERE}/e.swf">` +
  `<svg><image href="${ELSEWHERE}/s.png"></image><image xlink:href="${ELSEWHERE}/x.png"></image></svg>` +
  `<img src="${ELSEWHERE}/img.png" srcset="${ELSEWHERE}/2x.png 2x"><link rel="stylesheet" href="${ELSEWHERE}/l.css">` +
  '<p>The end</p>';

test('a document of outside addresses makes the page ask only its own server', async () => {
  const context = await quillet.browser.newContext();
  const requests = [];
  context.on('request', (request) => requests.push(request.url()));
  const page = await openDemo(context, quillet.server.url);
  await page.evaluate(() => { window.pwned = 0; });
  const n = await addEditor(page, OUTSIDE);
  await untilView(page, (doc, arg, text) => text().includes('The end'), undefined, 'the document shows', n);
  await surface(page, n).getByText('far', { exact: true }).click();
  await page.waitForTimeout(waitMs(1000));

  const own = new URL(quillet.server.url).origin;
  assert.deepEqual(requests.filter((url) => new URL(url).origin !== own && !url.startsWith('about:')), []);
  assert.ok(requests.some((url) => url.endsWith('/quillet-view-rules.js')), 'the element loads the served rules');
  assert.equal(await page.evaluate(() => window.pwned), 0);

  const view = await inView(page, (doc) => ({
    policy: doc.querySelector('meta[http-equiv]')?.content ?? '',
    tags: [...new Set([...doc.body.querySelectorAll('*')].map((node) => node.localName))],
    outside: [doc.body, ...doc.body.querySelectorAll('*')].flatMap((node) =>
      [...node.attributes].map((a) => a.value).filter((value) => /127\.0\.0\.2|javascript/i.test(value))),
    pictures: [...doc.body.querySelectorAll('[src], [background], [style]')].flatMap((node) => [
      node.getAttribute('src'), node.getAttribute('background'),
      ...[...(node.getAttribute('style') ?? '').matchAll(/url\("([^"]*)"\)/g)].map((m) => m[1]),
    ].filter(Boolean).map((address) => new URL(address, doc.baseURI).href)),
    sheets: [...doc.querySelectorAll('style')].map((node) => node.textContent).join('\n'),
  }), undefined, n);
  assert.match(view.policy, /default-src 'none'/);
  // The element builds only what the server's table lists.
  const rules = (await page.evaluate(() => import('/quillet-view-rules.js'))).default;
  assert.deepEqual(view.tags.filter((tag) => !rules.elements.includes(tag)), []);
  assert.deepEqual(view.outside, []);
  assert.ok(view.pictures.length >= 4, `pictures of the view: ${view.pictures}`);
  for (const address of view.pictures) assert.ok(address.startsWith(`${own}/picture?s=`), address);
  assert.ok(!view.sheets.includes('127.0.0.2') && !/@import|@font-face/.test(view.sheets), view.sheets);
  await context.close();
});

// The element does not trust the server: a view that carries outside addresses anyway is
// built without them, by the served rules.
test('the element drops outside addresses a view carries, by the served rules', async () => {
  const server = await startStaticServer();
  const page = await openWithFakeSocket(quillet.browser, server, '<!DOCTYPE html>' +
    '<script type="module" src="/quillet-editor.js"></script><quillet-editor></quillet-editor>');
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  const children = [
    { i: 1, t: 'p', a: [['style', `color: red; background: url(${ELSEWHERE}/a.png)`]], c: [{ i: 2, x: 'Styled' }] },
    { i: 3, t: 'video', a: [['src', `${ELSEWHERE}/v.mp4`], ['poster', `${ELSEWHERE}/p.png`]], c: [] },
    { i: 4, t: 'img', a: [['src', `${ELSEWHERE}/i.png`]], c: [] },
    { i: 5, t: 'td', a: [['background', `${ELSEWHERE}/t.png`]], c: [] },
    { i: 6, t: 'span', a: [['href', `${ELSEWHERE}/h`]], c: [] },
    { i: 7, t: 'style', a: [], c: [{ i: 8, x: `@import url(${ELSEWHERE}/s.css); b { background-image: url(${ELSEWHERE}/b.png); color: green }` }] },
    { i: 9, t: 'a', a: [['href', `${' '.repeat(70)}javascript:parent.pwned = 1`]], c: [{ i: 10, x: 'far' }] },
  ];
  await deliver(page, { type: 'state', view: { full: {
    head: [`@import url(${ELSEWHERE}/h.css); p { list-style-image: url(${ELSEWHERE}/l.png) }`],
    bodyAttrs: [['background', `${ELSEWHERE}/body.png`]], children,
  } } });
  await page.waitForTimeout(waitMs(500));
  const view = await page.evaluate(() => {
    const doc = document.querySelector('quillet-editor').shadowRoot.querySelector('iframe').contentDocument;
    return doc.documentElement.outerHTML;
  });
  assert.ok(!view.includes('127.0.0.2') && !view.includes('javascript') && !view.includes('@import'), view);
  // What the lists allow stays; an element outside them keeps its place as a placeholder.
  assert.match(view, /<p style="color: red;[^"(]*">Styled<\/p><!----><img><td><\/td><span><\/span><style>b \{ color: green;? \}<\/style><a>far<\/a>/);
  assert.deepEqual(requests.filter((url) => url.includes('127.0.0.2')), []);
  await page.close();
  await server.close();
});
