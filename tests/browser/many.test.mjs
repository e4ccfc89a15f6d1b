// Twenty editors at once on one server, each typing its own sentence: every one ends with
// its own text only, answers in time, and closing the pages frees every control thread
// (at once, or after the resume grace for a page that left without closing).
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { addEditor, editor, openDemo, surface, untilView } from './lib/editor_page.mjs';
import { serverAndBrowser, until, waitMs } from './lib/harness.mjs';

const PAGES = 4;
const EDITORS_PER_PAGE = 5;

// A page that goes away may leave without closing its connection (the browser drops it as
// the page unloads): the server keeps such a session for the resume grace, short here.
const RESUME_SECONDS = 3;
const config = join(mkdtempSync(join(tmpdir(), 'quillet-many-')), 'serve.xml');
writeFileSync(config, `<quillet-serve><limits resume-seconds="${RESUME_SECONDS}"/></quillet-serve>`);
const quillet = serverAndBrowser({ args: ['--config', config] });

test('twenty editors type at once and closing their pages frees their threads', async (t) => {
  const idle = quillet.server.threads();
  const context = await quillet.browser.newContext({ viewport: { width: 900, height: 1400 } });
  const pages = [];
  for (let p = 0; p < PAGES; ++p) {
    const page = await openDemo(context, quillet.server.url);
    // The demo's editor is the first of the page's five.
    for (let e = 1; e < EDITORS_PER_PAGE; ++e) await addEditor(page, `<p>Editor ${p}.${e}</p>`);
    pages.push(page);
  }
  const open = quillet.server.threads();
  assert.ok(open >= idle + PAGES * EDITORS_PER_PAGE,
    `${PAGES * EDITORS_PER_PAGE} editors but ${open - idle} more threads`);

  // The pages type at the same time; within a page the editors take turns at the keyboard.
  const slowest = [];
  await Promise.all(pages.map(async (page, p) => {
    for (let e = 0; e < EDITORS_PER_PAGE; ++e) {
      const sentence = ` typed by ${p}-${e}.`;
      const start = Date.now();
      await surface(page, e).locator('body').click();
      await page.keyboard.press('Control+End');
      await page.keyboard.type(sentence);
      await untilView(page, (doc, wanted, text) => text().includes(wanted), sentence,
        `editor ${p}-${e} shows its sentence`, e, 60000);
      slowest.push(Date.now() - start);
    }
  }));
  t.diagnostic(`slowest sentence: ${Math.max(...slowest)} ms`);

  for (const [p, page] of pages.entries()) {
    const values = await page.evaluate(() =>
      Promise.all([...document.querySelectorAll('quillet-editor')].map((node) => node.fetchValue())));
    assert.equal(values.length, EDITORS_PER_PAGE);
    values.forEach((html, e) => {
      const mine = `typed&nbsp;by&nbsp;${p}-${e}.`;
      assert.ok(html.replace(/ /g, '&nbsp;').includes(mine), `editor ${p}-${e}: ${html}`);
      assert.equal((html.match(/typed/g) ?? []).length, 1, `editor ${p}-${e} holds another's text: ${html}`);
    });
    assert.equal(await editor(page, 0).locator('.q-message').isVisible(), false);
  }

  // The person leaves the pages.
  for (const page of pages) await page.goto('about:blank');
  await context.close();
  await until(() => quillet.server.threads() <= idle, 'every control thread ended', 30000);
});
