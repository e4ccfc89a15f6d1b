// The demo page of `quillet serve` as the tests use it: the n-th editor, its view and its
// chrome, addressed the way a person's eye finds them.
import { until, waitMs } from './harness.mjs';

export const editor = (page, n = 0) => page.locator('quillet-editor').nth(n);
export const surface = (page, n = 0) => editor(page, n).locator('iframe').contentFrame();
export const button = (page, key, n = 0) => editor(page, n).locator(`.q-toolbar [data-key="${key}"]`);
export const menuEntry = (page, caption, n = 0) =>
  editor(page, n).locator('.q-menu [data-index]').filter({ hasText: caption }).first();
export const form = (page, name, n = 0) => editor(page, n).locator(`[data-form="${name}"]`);

// Runs fn(doc, arg, text) in the n-th editor's view document; text() is the view's text
// with the engine's non-breaking spaces read as spaces.
export function inView(page, fn, arg, n = 0) {
  return page.evaluate(([source, value, at]) => {
    const host = document.querySelectorAll('quillet-editor')[at];
    const doc = host.shadowRoot.querySelector('iframe').contentDocument;
    const text = () => doc.body.textContent.replace(/\u00a0/g, ' ');
    return new Function('doc', 'arg', 'text', `return (${source})(doc, arg, text);`)(doc, value, text);
  }, [fn.toString(), arg, n]);
}

export const viewText = (page, n = 0) => inView(page, (doc, arg, text) => text(), undefined, n);

export async function untilView(page, fn, arg, message, n = 0, ms = 15000) {
  await until(() => inView(page, fn, arg, n), message, ms);
}

// Opens the demo page and waits until its editor shows its toolbar and document.
export async function openDemo(context, url) {
  const page = await context.newPage();
  page.setDefaultTimeout(waitMs(20000));
  await page.goto(url);
  await waitReady(page, 0);
  return page;
}

export async function waitReady(page, n) {
  await editor(page, n).locator('.q-toolbar [data-key="Bold"]').waitFor();
  await until(() => inView(page, (doc) => doc.body.isContentEditable, undefined, n),
    'the view is built', 20000);
}

// Adds an editor to the page (after the demo's), its first value in an inert template.
export async function addEditor(page, html, attributes = {}) {
  const n = await page.evaluate(([first, attrs]) => {
    const node = document.createElement('quillet-editor');
    for (const [name, value] of Object.entries(attrs)) node.setAttribute(name, value);
    node.style.cssText = 'display:block;width:600px;height:220px';
    const template = document.createElement('template');
    template.innerHTML = first;
    node.append(template);
    document.body.append(node);
    return document.querySelectorAll('quillet-editor').length - 1;
  }, [html, attributes]);
  await waitReady(page, n);
  return n;
}

// Puts the caret at the end of the text containing `text`, as a click there would.
export async function caretAfter(page, text, n = 0) {
  await surface(page, n).getByText(text, { exact: false }).first().click();
  await page.keyboard.press('End');
}

// Selects a word by double-clicking it.
export async function selectWord(page, word, n = 0) {
  const found = await inView(page, (doc, target) => {
    const walker = doc.createTreeWalker(doc.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const at = node.data.indexOf(target);
      if (at < 0) continue;
      const range = doc.createRange();
      range.setStart(node, at);
      range.setEnd(node, at + target.length);
      const box = range.getBoundingClientRect();
      return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
    }
    return null;
  }, word, n);
  if (!found) throw new Error(`"${word}" is not in the view`);
  const frameBox = await editor(page, n).locator('iframe').boundingBox();
  await page.mouse.dblclick(frameBox.x + found.x, frameBox.y + found.y);
  await until(() => inView(page, (doc, target) => doc.getSelection().toString().trim() === target, word, n),
    `"${word}" is selected`);
  return { x: frameBox.x + found.x, y: frameBox.y + found.y };
}
