#!/usr/bin/env node
// Typing latency of <quillet-editor> against `quillet serve` on loopback: a 100 KB document,
// one key at a time, from the keydown in the view to the patched view; prints the median
// and 95th percentile and fails when either is 30 ms or more.
// usage: node bench/scripts/web_latency.mjs [--quillet PATH] [--keys N] [--bytes N]
//   (PATH defaults to build-release/apps/quillet/quillet; needs tests/browser's npm packages
//   and Chromium, as scripts/install-deps installs them)
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';

import { openDemo } from '../../tests/browser/lib/editor_page.mjs';
import { launchBrowser, sourceRoot, startQuillet } from '../../tests/browser/lib/harness.mjs';
import { measureTyping, summarize } from '../../tests/browser/lib/latency.mjs';

const TARGET_MS = 30;

const { values } = parseArgs({
  options: {
    quillet: { type: 'string', default: join(sourceRoot, 'build-release/apps/quillet/quillet') },
    keys: { type: 'string', default: '200' },
    bytes: { type: 'string', default: String(100 * 1024) },
  },
});
if (!existsSync(values.quillet)) {
  console.error(`web_latency: no quillet at ${values.quillet}; build a Release tree first ` +
    '(scripts/build build-release -DCMAKE_BUILD_TYPE=Release) or pass --quillet');
  process.exit(2);
}

const server = await startQuillet({ binary: values.quillet });
const browser = await launchBrowser();
let status = 0;
try {
  const page = await openDemo(await browser.newContext(), server.url);
  // A few keys first, so that both sides are warm.
  await measureTyping(page, { bytes: Number(values.bytes), keys: 10 });
  const times = await measureTyping(page, { bytes: Number(values.bytes), keys: Number(values.keys) });
  const { keys, median, p95, max } = summarize(times);
  console.log(`document ${values.bytes} bytes, ${keys} keys, keydown to patched view:`);
  console.log(`  median ${median.toFixed(1)} ms, 95th percentile ${p95.toFixed(1)} ms, max ${max.toFixed(1)} ms`);
  if (median >= TARGET_MS || p95 >= TARGET_MS) {
    console.log(`  above the ${TARGET_MS} ms target`);
    status = 1;
  }
} finally {
  await browser.close();
  await server.stop();
}
process.exit(status);
