#!/usr/bin/env node
// Typing latency of <quillet-editor> against `quillet serve`: a 100 KB document, one key at
// a time.
// - On loopback, from the keydown to the view patched by the server's answer (target: median
//   and 95th percentile under 30 ms).
// - Through a proxy that delays each direction (round trips of --round-trips ms), from the
//   keydown to the character showing in the view, and the share of keys shown before the
//   server answered (target at 200 ms: median under 5 ms, 95th percentile under 16 ms).
// Fails when a target is missed.
// usage: node bench/scripts/web_latency.mjs [--quillet PATH] [--keys N] [--bytes N]
//                                           [--round-trips 0,100,200]
//   (PATH defaults to build-release/apps/quillet/quillet; needs tests/browser's npm packages
//   and Chromium, as scripts/install-deps installs them)
import { existsSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

import { startDelayProxy } from '../../tests/browser/lib/delay_proxy.mjs';
import { addEditor, openDemo } from '../../tests/browser/lib/editor_page.mjs';
import { launchBrowser, sourceRoot, startQuillet } from '../../tests/browser/lib/harness.mjs';
import { largeDocument, measureShown, measureTyping, summarize } from '../../tests/browser/lib/latency.mjs';

const PATCHED_TARGET_MS = 30;
const SHOWN_TARGET = { roundTrip: 200, median: 5, p95: 16 };

const { values } = parseArgs({
  options: {
    quillet: { type: 'string', default: join(sourceRoot, 'build-release/apps/quillet/quillet') },
    keys: { type: 'string', default: '200' },
    bytes: { type: 'string', default: String(100 * 1024) },
    'round-trips': { type: 'string', default: '0,100,200' },
  },
});
if (!existsSync(values.quillet)) {
  console.error(`web_latency: no quillet at ${values.quillet}; build a Release tree first ` +
    '(scripts/build build-release -DCMAKE_BUILD_TYPE=Release) or pass --quillet');
  process.exit(2);
}
const bytes = Number(values.bytes);
const keys = Number(values.keys);

let status = 0;
const browser = await launchBrowser();
try {
  // Loopback: keydown to the server's patch.
  const server = await startQuillet({ binary: values.quillet });
  try {
    const page = await openDemo(await browser.newContext(), server.url);
    // A few keys first, so that both sides are warm.
    await measureTyping(page, { bytes, keys: 10 });
    const times = await measureTyping(page, { bytes, keys });
    const { median, p95, max } = summarize(times);
    console.log(`document ${bytes} bytes, ${times.length} keys, loopback, keydown to patched view:`);
    console.log(`  median ${median.toFixed(1)} ms, 95th percentile ${p95.toFixed(1)} ms, max ${max.toFixed(1)} ms`);
    if (median >= PATCHED_TARGET_MS || p95 >= PATCHED_TARGET_MS) {
      console.log(`  above the ${PATCHED_TARGET_MS} ms target`);
      status = 1;
    }
  } finally {
    await server.stop();
  }

  // At a distance: keydown to the character showing.
  const dir = mkdtempSync(join(tmpdir(), 'quillet-latency-'));
  writeFileSync(join(dir, 'serve.xml'), '<quillet-serve><embedding demo-secret="yes"/></quillet-serve>');
  const port = 20000 + Math.floor(Math.random() * 20000);
  const distant = await startDelayProxy({ target: `http://127.0.0.1:${port}/` });
  const far = await startQuillet({
    binary: values.quillet,
    args: ['--port', String(port), '--config', join(dir, 'serve.xml'), '--public-url', distant.url],
  });
  try {
    console.log(`document ${bytes} bytes, ${keys} keys, keydown to the character showing:`);
    console.log('| round trip | median | 95th percentile | shown before the server answered |');
    console.log('|---:|---:|---:|---:|');
    for (const roundTrip of values['round-trips'].split(',').map(Number)) {
      distant.setRoundTrip(0);
      const context = await browser.newContext();
      const page = await openDemo(context, distant.url);
      const n = await addEditor(page, largeDocument(bytes));
      distant.setRoundTrip(roundTrip);
      const { times, early } = await measureShown(page, { keys, n });
      const { median, p95 } = summarize(times);
      console.log(`| ${roundTrip} ms | ${median.toFixed(1)} ms | ${p95.toFixed(1)} ms | ` +
        `${early} of ${times.length} (${Math.round((100 * early) / times.length)}%) |`);
      if (roundTrip === SHOWN_TARGET.roundTrip && (median >= SHOWN_TARGET.median || p95 >= SHOWN_TARGET.p95)) {
        console.log(`  above the target at ${roundTrip} ms (median ${SHOWN_TARGET.median} ms, 95th ${SHOWN_TARGET.p95} ms)`);
        status = 1;
      }
      await context.close();
    }
  } finally {
    await far.stop();
    await distant.close();
  }
} finally {
  await browser.close();
}
process.exit(status);
