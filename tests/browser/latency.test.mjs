// Typing latency on a 100 KB document, from keydown to the patched view: reported here;
// the target (under 30 ms on loopback) is checked on a Release build by
// bench/scripts/web_latency.mjs.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { openDemo, untilView } from './lib/editor_page.mjs';
import { serverAndBrowser, waitMs } from './lib/harness.mjs';
import { measureTyping, summarize } from './lib/latency.mjs';

const quillet = serverAndBrowser();

test('typing in a 100 KB document patches the view key by key', async (t) => {
  const context = await quillet.browser.newContext();
  const page = await openDemo(context, quillet.server.url);
  const times = await measureTyping(page, { keys: 40 });
  const { keys, median, p95, max } = summarize(times);
  t.diagnostic(`typing latency, 100 KB document, ${keys} keys: median ${median.toFixed(1)} ms, ` +
    `95th percentile ${p95.toFixed(1)} ms, max ${max.toFixed(1)} ms`);
  console.log(`typing latency: median ${median.toFixed(1)} ms, p95 ${p95.toFixed(1)} ms`);
  await untilView(page, (doc, arg, text) => text().includes('abcdefghijklmn'), undefined, 'the typed keys show', 1);
  assert.ok(max < waitMs(5000), `a key took ${max} ms`);
  await context.close();
});
