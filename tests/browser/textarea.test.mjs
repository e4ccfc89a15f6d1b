// The editor stands where a <textarea> would: the same actions applied to a real textarea
// and to the editor, each in a form of its own on one page, give the same events, values,
// validity and posted fields. The editor's value is HTML: its text is compared.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { editor, surface, waitReady } from './lib/editor_page.mjs';
import { serverAndBrowser, until, waitMs } from './lib/harness.mjs';

const quillet = serverAndBrowser();

const FORMS = ['ta', 'ed'].map((id) => `
  <form id="form-${id}" method="post" action="/echo" target="sink-${id}">
    <fieldset>${id === 'ta'
    ? '<textarea id="ta" name="body" required>Start</textarea>'
    : '<quillet-editor id="ed" name="body" required style="display:block;width:600px;height:200px"><template><p>Start</p></template></quillet-editor>'}
    </fieldset>
    <input id="elsewhere-${id}">
  </form>
  <iframe name="sink-${id}" id="sink-${id}"></iframe>`).join('');

// Runs in the page: what a host sees of a control, as text (the editor's HTML as the text
// of its body, no-break spaces as spaces).
function installProbes() {
  const textOf = (value, isHtml) => {
    if (!isHtml) return value;
    const body = new DOMParser().parseFromString(value, 'text/html').body;
    return body.textContent.replace(/\u00a0/g, ' ').replace(/\s+/g, ' ').trim();
  };
  window.textOf = (node) => textOf(node.value, node.localName !== 'textarea');
  window.events = { ta: [], ed: [] };
  for (const id of ['ta', 'ed']) {
    const form = document.getElementById(`form-${id}`);
    for (const type of ['input', 'change']) {
      form.addEventListener(type, (event) => {
        if (event.target.id !== id) return;
        window.events[id].push({ type, text: window.textOf(event.target), bubbles: event.bubbles, composed: event.composed });
      });
    }
  }
  window.snapshot = (id) => {
    const node = document.getElementById(id);
    const form = node.form;
    const data = new FormData(form);
    const posted = document.getElementById(`sink-${id}`).contentDocument?.getElementById('posted-body');
    // Runs of one event type count as one: the editor tells of the person's changes once
    // its value has come, a textarea of every key.
    const events = window.events[id].splice(0).filter((e, i, all) => all[i + 1]?.type !== e.type);
    return {
      events,
      text: window.textOf(node),
      valid: node.checkValidity(),
      validationMessage: node.validationMessage,
      willValidate: node.willValidate,
      missing: node.validity.valueMissing,
      posted: data.has('body') ? textOf(String(data.get('body')), id === 'ed') : null,
      submitted: posted ? textOf(posted.textContent, id === 'ed') : null,
      inElements: form.elements.namedItem('body') === node,
    };
  };
}

const focusAtEnd = async (page, id) => {
  if (id === 'ta') await page.locator('#ta').click({ force: true });
  else await surface(page).locator('body').click({ force: true });
  await page.keyboard.press('Control+End');
};
const typeAtEnd = (text) => async (page, id) => {
  await focusAtEnd(page, id);
  await page.keyboard.type(text);
};
const leave = (page, id) => page.locator(`#elsewhere-${id}`).click();
const inPage = (fn) => (page, id) => page.evaluate(fn, id);

// An event as a textarea fires it: both bubble, input leaves a shadow tree, change does not.
const ev = (type, text) => ({ type, text, bubbles: true, composed: type === 'input' });
const same = { valid: true, validationMessage: false, willValidate: true, missing: false, inElements: true };
const STEPS = [
  { name: 'type at the end', act: typeAtEnd(' more'),
    expect: { ...same, events: [ev('input', 'Start more')], text: 'Start more', posted: 'Start more' } },
  { name: 'leave', act: leave,
    expect: { ...same, events: [ev('change', 'Start more')], text: 'Start more', posted: 'Start more' } },
  { name: 'leave again, unchanged', act: async (page, id) => { await focusAtEnd(page, id); await leave(page, id); },
    expect: { ...same, events: [], text: 'Start more', posted: 'Start more' } },
  { name: 'select all and delete', act: async (page, id) => {
    await focusAtEnd(page, id);
    await page.keyboard.press('Control+a');
    await page.keyboard.press('Backspace');
  }, expect: { ...same, events: [ev('input', '')], text: '', posted: '', valid: false, validationMessage: true, missing: true } },
  { name: 'leave the empty document', act: leave,
    expect: { ...same, events: [ev('change', '')], text: '', posted: '', valid: false, validationMessage: true, missing: true } },
  { name: 'reset', act: inPage((id) => document.getElementById(`form-${id}`).reset()),
    expect: { ...same, events: [], text: 'Start', posted: 'Start' } },
  { name: 'type and submit at once', act: async (page, id) => {
    await typeAtEnd('!')(page, id);
    await page.evaluate((at) => document.getElementById(`form-${at}`).requestSubmit(), id);
    await until(() => page.evaluate((at) => !!document.getElementById(`sink-${at}`).contentDocument?.getElementById('posted-body'), id),
      'the form was posted');
  }, expect: { ...same, events: [ev('input', 'Start!')], text: 'Start!', posted: 'Start!', submitted: 'Start!' } },
  { name: 'leave after submitting', act: leave,
    expect: { ...same, events: [ev('change', 'Start!')], text: 'Start!', posted: 'Start!', submitted: 'Start!' } },
  { name: 'disable the fieldset and type', act: async (page, id) => {
    await page.evaluate((at) => { document.querySelector(`#form-${at} fieldset`).disabled = true; }, id);
    await typeAtEnd('Y')(page, id);
    await leave(page, id);
  }, expect: { ...same, events: [], text: 'Start!', posted: null, submitted: 'Start!', willValidate: false } },
  { name: 'enable, make read-only and type', act: async (page, id) => {
    await page.evaluate((at) => {
      document.querySelector(`#form-${at} fieldset`).disabled = false;
      document.getElementById(at).readOnly = true;
    }, id);
    await typeAtEnd('Z')(page, id);
    await page.keyboard.press('Backspace');
    await leave(page, id);
  }, expect: { ...same, events: [], text: 'Start!', posted: 'Start!', submitted: 'Start!', willValidate: false } },
];

// Until the editor's value is the control's (nothing more on its way).
async function settle(page) {
  await page.waitForTimeout(waitMs(500));
  await until(() => page.evaluate(async () => {
    const node = document.getElementById('ed');
    return node.value === await node.fetchValue();
  }), 'the editor holds the control\'s value');
}

test('the editor and a textarea answer the same actions with the same events and values', async () => {
  const context = await quillet.browser.newContext({ viewport: { width: 900, height: 900 } });
  const page = await context.newPage();
  page.setDefaultTimeout(waitMs(20000));
  await page.goto(quillet.server.url);
  await page.evaluate((html) => { document.body.innerHTML = html; }, FORMS);
  await waitReady(page, 0);
  await page.evaluate(installProbes);
  await settle(page);
  await page.evaluate(() => window.events.ed.splice(0));

  const seen = { ta: [], ed: [] };
  for (const id of ['ta', 'ed']) {
    for (const step of STEPS) {
      await step.act(page, id);
      if (id === 'ed') await settle(page);
      seen[id].push({ step: step.name, ...(await page.evaluate((at) => window.snapshot(at), id)) });
    }
  }
  for (const [at, step] of STEPS.entries()) {
    const { step: name, ...textarea } = seen.ta[at];
    const { step: ignored, ...editorSeen } = seen.ed[at];
    // The textarea's message is the browser's, in its language: there is one or none.
    assert.deepEqual({ ...textarea, validationMessage: textarea.validationMessage !== '' },
      { submitted: null, ...step.expect }, `textarea: ${name}`);
    assert.deepEqual(editorSeen, textarea, `editor as the textarea: ${name}`);
  }
  // Read-only: the toolbar is off as well.
  assert.equal(await editor(page).locator('.q-toolbar button:not([disabled])').count(), 0);
  await context.close();
});

test('the value is current soon after typing, and an input listener sees it', async () => {
  const context = await quillet.browser.newContext({ viewport: { width: 900, height: 600 } });
  const page = await context.newPage();
  page.setDefaultTimeout(waitMs(20000));
  await page.goto(quillet.server.url);
  await page.evaluate(() => {
    document.body.innerHTML = '<quillet-editor style="display:block;width:600px;height:200px"><template><p>Hello</p></template></quillet-editor>';
    const node = document.querySelector('quillet-editor');
    window.heard = [];
    // A host validating on input: the value it reads is the one just changed.
    node.addEventListener('input', () => window.heard.push(node.value));
  });
  await waitReady(page, 0);
  await surface(page).locator('body').click();
  await page.keyboard.press('Control+End');
  await page.keyboard.type(' world');
  await page.waitForTimeout(waitMs(300));
  const [current, fetched] = await page.evaluate(async () => {
    const node = document.querySelector('quillet-editor');
    const held = node.value;
    return [held, await node.fetchValue()];
  });
  assert.equal(current, fetched, 'the value 300 ms after the last key is the control\'s');
  assert.match(current, /Hello(&nbsp;| )world/);
  const heard = await page.evaluate(() => window.heard);
  assert.ok(heard.length >= 1, 'input was heard');
  assert.equal(heard.at(-1), current, 'the last input listener saw the value as it is now');
  await context.close();
});
