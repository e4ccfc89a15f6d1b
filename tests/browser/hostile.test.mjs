// A document that carries a picture with an error handler, a javascript: link and a script
// runs none of them in the page: not when it arrives, not when the person clicks the link.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { addEditor, editor, inView, openDemo, surface, untilView } from './lib/editor_page.mjs';
import { serverAndBrowser, waitMs } from './lib/harness.mjs';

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
