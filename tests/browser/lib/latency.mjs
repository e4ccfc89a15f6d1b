// Typing latency in the browser: from the keydown in the view to the element having
// patched the view with the server's answer, key by key.
import { addEditor, surface } from './editor_page.mjs';

// About `bytes` of HTML: paragraphs of ordinary text with some markup.
export function largeDocument(bytes = 100 * 1024) {
  const parts = [];
  let size = 0;
  for (let n = 0; size < bytes; ++n) {
    const part = `<p>Paragraph ${n}: the <b>meeting</b> moves to <i>Friday</i>; please bring the ` +
      `price list, the floor plan and <a href="http://example.com/${n}">the notes</a>.</p>`;
    parts.push(part);
    size += part.length;
  }
  return parts.join('\n');
}

// Types `keys` characters into a new editor holding a document of `bytes`; returns the
// milliseconds of each key.
export async function measureTyping(page, { bytes = 100 * 1024, keys = 60 } = {}) {
  const n = await addEditor(page, largeDocument(bytes));
  await surface(page, n).getByText('Paragraph 40:', { exact: false }).click();
  await page.keyboard.press('End');
  await page.evaluate((at) => {
    const host = document.querySelectorAll('quillet-editor')[at];
    const doc = host.shadowRoot.querySelector('iframe').contentDocument;
    const probe = { times: [], start: 0, waiting: false };
    window.quilletLatency = probe;
    doc.addEventListener('keydown', () => { probe.start = performance.now(); probe.waiting = true; }, true);
    host.addEventListener('quillet-state', (event) => {
      if (probe.waiting && event.detail.view) {
        probe.times.push(performance.now() - probe.start);
        probe.waiting = false;
      }
    });
  }, n);
  const text = 'abcdefghijklmnopqrstuvwxyz ';
  for (let k = 0; k < keys; ++k) {
    await page.keyboard.press(text[k % text.length] === ' ' ? 'Space' : text[k % text.length]);
    await page.waitForFunction((count) => window.quilletLatency.times.length >= count, k + 1);
  }
  return page.evaluate(() => window.quilletLatency.times);
}

export function summarize(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
  return { keys: sorted.length, median: at(0.5), p95: at(0.95), max: sorted.at(-1) };
}

// Types `keys` characters at the end of "Paragraph 40" of editor n (holding largeDocument)
// and measures each from the keydown to the character showing in the view (predicted or
// patched); `early` counts the keys shown before any state of the server came.
export async function measureShown(page, { keys = 40, n = 0, pauseMs = 60 } = {}) {
  await surface(page, n).getByText('Paragraph 40:', { exact: false }).click();
  await page.keyboard.press('End');
  await page.evaluate((at) => {
    const host = document.querySelectorAll('quillet-editor')[at];
    const doc = host.shadowRoot.querySelector('iframe').contentDocument;
    const probe = { times: [], early: 0, start: 0, waiting: false, stateSeen: false };
    window.quilletShown = probe;
    doc.addEventListener('keydown', () => {
      probe.start = performance.now();
      probe.waiting = true;
      probe.stateSeen = false;
    }, true);
    host.addEventListener('quillet-state', () => { probe.stateSeen = true; });
    new MutationObserver(() => {
      if (!probe.waiting) return;
      probe.times.push(performance.now() - probe.start);
      if (!probe.stateSeen) ++probe.early;
      probe.waiting = false;
    }).observe(doc.body, { subtree: true, childList: true, characterData: true });
  }, n);
  const text = 'abcdefghijklmnopqrstuvwxyz ';
  for (let k = 0; k < keys; ++k) {
    await page.keyboard.press(text[k % text.length] === ' ' ? 'Space' : text[k % text.length]);
    await page.waitForFunction((count) => window.quilletShown.times.length >= count, k + 1);
    if (pauseMs) await page.waitForTimeout(pauseMs);
  }
  return page.evaluate(() => ({ times: window.quilletShown.times, early: window.quilletShown.early }));
}
