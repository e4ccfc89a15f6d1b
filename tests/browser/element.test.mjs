// The <quillet-editor> element on its own: the test plays the server through a stand-in
// socket, so that what the element does with any message (also a hostile one) is checked
// without the real control.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { clearSent, deliver, openWithFakeSocket, sent, sentNumbered } from './lib/fake_socket.mjs';
import { launchBrowser, startStaticServer, waitMs } from './lib/harness.mjs';

const PAGE = `<!DOCTYPE html>
<meta charset="utf-8"><meta name="quillet-secret" content="s3cret">
<script>window.pwned = 0;</script>
<script type="module" src="/quillet-editor.js"></script>
<form method="post" action="/echo">
  <quillet-editor name="body" id="first" class="wide" style="width:600px;height:300px"
      font-name="Georgia" buttons-about="false"><template><p>first <img src="x" onerror="window.pwned = 1"></p></template></quillet-editor>
  <quillet-editor name="other" value="<b>second</b>" options="x"></quillet-editor>
  <button id="send">Send</button>
</form>`;

const surface = (page) => page.frameLocator('quillet-editor#first iframe');
const inEditor = (page, selector) => page.locator(`quillet-editor#first ${selector}`);
const frameEval = (page, fn, arg) =>
  page.evaluate(([source, value]) => {
    const doc = document.querySelector('quillet-editor').shadowRoot.querySelector('iframe').contentDocument;
    return new Function('doc', 'arg', `return (${source})(doc, arg);`)(doc, value);
  }, [fn.toString(), arg]);

const VIEW = {
  type: 'state',
  view: {
    full: {
      head: ['p { margin: 0 0 4px; }'],
      bodyAttrs: [['bgcolor', '#ffffff']],
      children: [
        { i: 1, t: 'p', a: [], c: [{ i: 2, x: 'Hello world' }] },
        { i: 3, t: 'p', a: [['align', 'center']], c: [{ i: 4, x: 'Second' }] },
      ],
    },
  },
};

let browser;
let server;
before(async () => {
  browser = await launchBrowser();
  server = await startStaticServer();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

async function openEditor() {
  const page = await openWithFakeSocket(browser, server, PAGE);
  await page.waitForFunction(() => window.quilletSockets.length === 2 &&
    window.quilletSockets.every((socket) => socket.sent.length > 0));
  for (const socket of [0, 1]) await deliver(page, { type: 'ready', session: `s${socket}`, key: `k${socket}` }, socket);
  return page;
}

describe('the element on its own', () => {
  test('hello carries the attributes as property bag entries and the first value, inert', async () => {
    const page = await openEditor();
    const [first, second] = await page.evaluate(() => window.quilletSockets.map((s) => ({ url: s.url, hello: s.sent[0] })));
    for (const { url } of [first, second]) {
      const address = new URL(url);
      assert.equal(address.pathname, '/ws');
      assert.equal(address.protocol, 'ws:');
      assert.equal(address.searchParams.get('secret'), 's3cret');
    }
    assert.deepEqual(first.hello.params, { fontname: 'Georgia', buttonsabout: 'false' });
    assert.match(first.hello.value, /<p>first <img src="x" onerror="window.pwned = 1"><\/p>/);
    assert.deepEqual(second.hello.params, { options: 'x' });
    assert.equal(second.hello.value, '<b>second</b>');
    await page.waitForTimeout(waitMs(200));
    assert.equal(await page.evaluate(() => window.pwned), 0, 'the template ran something');
    await page.close();
  });

  test('a hostile view from the server is built with nothing that runs or navigates', async () => {
    const page = await openEditor();
    const hostile = [
      { i: 10, t: 'script', a: [], c: [{ i: 11, x: 'parent.pwned = 2' }] },
      { i: 12, t: 'img', a: [['src', 'x'], ['onerror', 'parent.pwned = 3'], ['ONLOAD', 'parent.pwned = 3']], c: [] },
      { i: 13, t: 'a', a: [['href', 'javascript:parent.pwned = 4'], ['target', '_top']], c: [{ i: 14, x: 'click me' }] },
      { i: 15, t: 'a', a: [['href', ' J\tava\nScript:parent.pwned = 5']], c: [{ i: 16, x: 'and me' }] },
      { i: 17, t: 'iframe', a: [['srcdoc', '<script>parent.parent.pwned = 6</script>']], c: [] },
      { i: 18, t: 'meta', a: [['http-equiv', 'refresh'], ['content', '0;url=javascript:parent.pwned=7']], c: [] },
      { i: 19, t: 'div', a: [['onmouseover', 'parent.pwned = 8'], ['style', 'height:40px']], c: [{ i: 20, x: 'hover' }] },
      { i: 21, t: 'svg', a: [['onload', 'parent.pwned = 9']], c: [] },
      { i: 22, t: 'a', a: [['href', 'data:text/html,<script>parent.pwned=10</script>']], c: [{ i: 23, x: 'data' }] },
      { i: 24, t: 'form', a: [['action', 'javascript:parent.pwned=11']], c: [{ i: 25, t: 'button', a: [], c: [{ i: 26, x: 'go' }] }] },
      { i: 27, t: 'bad tag<', a: [['x', 'y']], c: [] },
    ];
    await deliver(page, { type: 'state', view: { full: { head: [], bodyAttrs: [['onload', 'parent.pwned = 12']], children: hostile } } });
    await surface(page).getByText('click me').click();
    await surface(page).getByText('and me').click();
    await surface(page).getByText('hover').hover();
    await surface(page).getByText('data').click();
    await surface(page).getByText('go').click();
    await page.waitForTimeout(waitMs(300));
    assert.equal(await page.evaluate(() => window.pwned), 0);
    assert.equal(new URL(page.url()).pathname, '/fake.html', 'the page navigated');
    assert.equal(await inEditor(page, 'iframe').getAttribute('sandbox'), 'allow-same-origin');
    const found = await frameEval(page, (doc) => {
      const all = [doc.body, ...doc.body.querySelectorAll('*')];
      return {
        tags: all.map((node) => node.localName),
        handlers: all.flatMap((node) => [...node.attributes].filter((a) => /^on/i.test(a.name)).map((a) => a.name)),
        addresses: all.flatMap((node) => [...node.attributes].filter((a) => /script:|data:/i.test(a.value)).map((a) => a.value)),
        targets: all.filter((node) => node.hasAttribute('target')).length,
      };
    });
    for (const tag of ['script', 'iframe', 'meta', 'svg']) assert.ok(!found.tags.includes(tag), `${tag} was built`);
    assert.deepEqual(found.handlers, []);
    assert.deepEqual(found.addresses, []);
    assert.equal(found.targets, 0);
    await page.close();
  });

  test('splices and selections go through the server ids both ways', async () => {
    const page = await openEditor();
    await deliver(page, VIEW);
    await deliver(page, {
      type: 'state',
      view: { splice: [
        { parent: 1, start: 0, remove: 1, insert: [{ i: 5, x: 'Hello brave world' }] },
        { parent: 3, start: 1, remove: 0, insert: [{ i: 6, t: 'b', a: [], c: [{ i: 7, x: '!' }] }] },
      ] },
      selection: { anchor: [5, 6], focus: [5, 11] },
    });
    assert.deepEqual(await frameEval(page, (doc) => [doc.body.textContent, doc.getSelection().toString()]),
      ['Hello brave worldSecond!', 'brave']);
    await deliver(page, { type: 'state', view: { splice: [
      { parent: 3, start: 0, remove: 2, insert: [{ i: 8, x: 'Third' }] },
      { parent: 0, start: 0, remove: 1, insert: [] },
      { parent: 0, start: 1, remove: 0, insert: [{ i: 9, t: 'p', a: [], c: [{ i: 10, x: 'End' }] }] },
    ] }, selection: { anchor: [0, 1], focus: [10, 3] } });
    assert.deepEqual(await frameEval(page, (doc) => [doc.body.textContent, doc.getSelection().toString()]), ['ThirdEnd', 'End']);
    await clearSent(page);
    await surface(page).getByText('Third').dblclick();
    await page.waitForFunction(() => window.quilletSockets[0].sent.some((m) => m.type === 'select'));
    assert.deepEqual((await sent(page, 'select')).at(-1), { type: 'select', anchor: [8, 0], focus: [8, 5] });
    await page.close();
  });

  test('typing shows at once and is sent numbered; what the page cannot predict waits for the server', async () => {
    const page = await openEditor();
    await deliver(page, VIEW);
    await deliver(page, { type: 'state', selection: { anchor: [4, 6], focus: [4, 6] } });
    await surface(page).locator('body').focus();
    await clearSent(page);
    await page.keyboard.type('ab');
    for (const key of ['Enter', 'Shift+Enter', 'Backspace', 'Delete', 'Control+b', 'Control+z', 'ArrowLeft']) {
      await page.keyboard.press(key);
    }
    await page.waitForTimeout(waitMs(100));
    const messages = (await sentNumbered(page)).filter((m) => m.type !== 'select');
    assert.deepEqual(messages.map(({ seq, ...rest }) => rest), [
      { type: 'input', op: 'insertText', text: 'a' },
      { type: 'input', op: 'insertText', text: 'b' },
      { type: 'input', op: 'insertParagraph' },
      { type: 'input', op: 'insertLineBreak' },
      { type: 'input', op: 'deleteContentBackward' },
      { type: 'input', op: 'deleteContentForward' },
      { type: 'key', key: 'b', ctrl: true, shift: false, alt: false },
      { type: 'key', key: 'z', ctrl: true, shift: false, alt: false },
    ]);
    const numbers = messages.map((m) => m.seq);
    assert.ok(numbers.every((n, k) => k === 0 || n > numbers[k - 1]), `numbers rise: ${numbers}`);
    // The letters show before any answer; after Enter nothing more is guessed.
    assert.equal(await frameEval(page, (doc) => doc.body.textContent), 'Hello worldSecondab');
    await page.close();
  });

  test('a prediction stays over the server\'s changes until confirmed, and the server corrects it', async () => {
    const page = await openEditor();
    await deliver(page, VIEW);
    await deliver(page, { type: 'state', selection: { anchor: [4, 6], focus: [4, 6] } });
    await surface(page).locator('body').focus();
    await clearSent(page);
    await page.keyboard.type('xy');
    const [x, y] = (await sentNumbered(page, 'input')).map((m) => m.seq);
    // The server confirms x (its text node renewed); y is still on its way.
    await deliver(page, { type: 'state', ack: x,
      view: { splice: [{ parent: 3, start: 0, remove: 1, insert: [{ i: 20, x: 'Secondx' }] }] } });
    assert.equal(await frameEval(page, (doc) => doc.body.textContent), 'Hello worldSecondxy');
    // The caret stays after the y the person typed.
    assert.equal(await frameEval(page, (doc) => doc.getSelection().focusOffset), 8);
    // The server made y a capital: its word holds.
    await deliver(page, { type: 'state', ack: y,
      view: { splice: [{ parent: 3, start: 0, remove: 1, insert: [{ i: 21, x: 'SecondxY' }] }] },
      selection: { anchor: [21, 8], focus: [21, 8] } });
    assert.equal(await frameEval(page, (doc) => doc.body.textContent), 'Hello worldSecondxY');
    await page.close();
  });

  test('the toolbar shows the buttons and reports clicks by key', async () => {
    const page = await openEditor();
    await deliver(page, { type: 'state', toolbar: [
      { key: '', kind: 'separator', visible: true },
      { key: 'Cut', kind: 'button', tip: 'Cut', enabled: false, visible: true },
      { key: '', kind: 'separator', visible: true },
      { key: 'FontFace', kind: 'menu', tip: 'Font', enabled: true, visible: false },
      { key: '', kind: 'separator', visible: true },
      { key: 'Bold', kind: 'check', tip: 'Bold', enabled: true, pressed: true, visible: true },
      { key: 'Italic', kind: 'check', tip: 'Italic', enabled: true, pressed: false, visible: true },
      { key: 'Table', kind: 'menu', tip: 'Insert Table', enabled: true, visible: true },
      { key: 'About', kind: 'button', tip: 'About', enabled: true, visible: false },
      { key: '', kind: 'separator', visible: true },
    ] });
    const buttons = await page.evaluate(() => [...document.querySelector('quillet-editor').shadowRoot
      .querySelectorAll('.q-toolbar > *')].map((n) => [n.dataset.key ?? '|', n.title ?? '', n.getAttribute('aria-pressed'), !!n.disabled]));
    assert.deepEqual(buttons, [
      ['Cut', 'Cut', null, true], ['|', '', null, false], ['Bold', 'Bold', 'true', false],
      ['Italic', 'Italic', 'false', false], ['Table', 'Insert Table', null, false],
    ]);
    await clearSent(page);
    await inEditor(page, '[data-key="Italic"]').click();
    await inEditor(page, '[data-key="Table"]').click();
    await inEditor(page, '[data-key="Cut"]').click({ force: true });
    assert.deepEqual(await sent(page), [{ type: 'click', key: 'Italic' }, { type: 'click', key: 'Table' }]);
    assert.equal(await inEditor(page, '[data-key="Bold"] img').getAttribute('src'), new URL('icons/Bold.svg', server.url).href);
    await page.close();
  });

  test('menus answer by index or are dismissed; a right click asks for the context menu', async () => {
    const page = await openEditor();
    await deliver(page, VIEW);
    const items = [
      { caption: 'word', enabled: true, checked: false, visible: true, separator: false },
      { caption: '-', enabled: true, checked: false, visible: true, separator: true },
      { caption: 'Cut', enabled: false, checked: false, visible: true, separator: false },
      { caption: 'Hidden', enabled: true, checked: false, visible: false, separator: false },
      { caption: '&Select All', enabled: true, checked: true, visible: true, separator: false },
    ];
    await clearSent(page);
    await surface(page).getByText('Second').click({ button: 'right' });
    await page.waitForFunction(() => window.quilletSockets[0].sent.some((m) => m.type === 'context'));
    const context = (await sent(page, 'context'))[0];
    assert.equal(context.node, 4);
    assert.ok(context.offset >= 0 && context.offset <= 6);
    await deliver(page, { type: 'state', menu: { items, x: context.x, y: context.y, button: null } });
    const entries = await inEditor(page, '.q-menu > *').evaluateAll((nodes) => nodes.map((n) => [n.dataset.index, n.textContent]));
    assert.deepEqual(entries, [['0', 'word'], ['1', ''], ['2', 'Cut'], ['4', '\u2713Select All']]);
    await inEditor(page, '[data-index="2"]').click({ force: true });
    await inEditor(page, '[data-index="4"]').click();
    assert.equal(await inEditor(page, '.q-menu').count(), 0);
    // From the keyboard: the arrows skip separators, hidden and disabled entries.
    await deliver(page, { type: 'state', menu: { items, x: 0, y: 0, button: null } });
    for (const key of ['ArrowDown', 'ArrowDown', 'ArrowUp', 'Enter']) await page.keyboard.press(key);
    await deliver(page, { type: 'state', menu: { items, x: 0, y: 0, button: null } });
    await page.keyboard.press('Escape');
    await deliver(page, { type: 'state', menu: { items, x: 0, y: 0, button: null } });
    await page.mouse.click(500, 280);
    assert.deepEqual((await sent(page, 'menu')), [
      { type: 'menu', index: 4 }, { type: 'menu', index: 0 }, { type: 'menu', dismiss: true }, { type: 'menu', dismiss: true },
    ]);
    assert.equal((await sent(page, 'input')).length, 0, 'Enter reached the document');
    await page.close();
  });

  test('a form is rendered from its model and acts as the person does', async () => {
    const page = await openEditor();
    const controls = [
      { name: 'fraSize', kind: 'frame', left: 8, top: 8, width: 200, height: 90, caption: 'Size', enabled: true, visible: true },
      { name: 'lblRows', kind: 'label', left: 8, top: 20, width: 60, height: 16, caption: 'Rows:', container: 'fraSize', enabled: true, visible: true },
      { name: 'NumRows', kind: 'text', left: 80, top: 18, width: 60, height: 20, text: '2', container: 'fraSize', enabled: true, visible: true },
      { name: 'cboType', kind: 'combo', left: 8, top: 110, width: 120, height: 22, text: 'http:', items: ['http:', 'ftp:', 'mailto:'], listIndex: 0, enabled: true, visible: true },
      { name: 'chkWrap', kind: 'check', left: 8, top: 140, width: 120, height: 20, caption: 'Wrap', value: 1, enabled: true, visible: true },
      { name: 'optUnit', index: 0, kind: 'option', left: 8, top: 165, width: 80, height: 20, caption: 'Pixels', value: 1, enabled: true, visible: true },
      { name: 'optUnit', index: 1, kind: 'option', left: 90, top: 165, width: 80, height: 20, caption: 'Percent', value: 0, enabled: true, visible: true },
      { name: 'lstSizes', kind: 'list', left: 220, top: 8, width: 80, height: 60, items: ['1', '2', '3'], listIndex: 1, enabled: true, visible: true },
      { name: 'cmdOk', kind: 'button', left: 220, top: 165, width: 70, height: 24, caption: '&OK', default: true, enabled: true, visible: true },
      { name: 'cmdHidden', kind: 'button', left: 220, top: 135, width: 70, height: 24, caption: 'Hidden', enabled: true, visible: false },
    ];
    const form = { id: 7, name: 'frmTable', caption: 'Insert Table', width: 320, height: 200, modal: true, controls };
    await deliver(page, { type: 'state', forms: [form] });
    const dialog = inEditor(page, '[data-form="frmTable"]');
    assert.equal(await dialog.locator('.q-title-text').textContent(), 'Insert Table');
    assert.equal(await dialog.locator('[data-name="fraSize"] [data-name="NumRows"]').inputValue(), '2');
    assert.equal(await dialog.locator('[data-name="lblRows"]').textContent(), 'Rows:');
    assert.equal(await dialog.locator('[data-name="cmdOk"]').textContent(), 'OK');
    assert.ok(await dialog.locator('[data-name="chkWrap"] input').isChecked());
    assert.ok(await dialog.locator('[data-name="optUnit(0)"] input').isChecked());
    assert.equal(await dialog.locator('[data-name="lstSizes"]').inputValue(), '2');
    assert.ok(await dialog.locator('[data-name="cmdHidden"]').isHidden());
    await clearSent(page);
    await dialog.locator('[data-name="NumRows"]').fill('3');
    await dialog.locator('[data-name="cboType"] select').selectOption('ftp:');
    await dialog.locator('[data-name="chkWrap"] input').uncheck();
    await dialog.locator('[data-name="optUnit(1)"] input').check();
    await dialog.locator('[data-name="lstSizes"]').selectOption('3');
    await dialog.locator('[data-name="NumRows"]').press('Enter');
    await dialog.locator('[data-name="NumRows"]').press('Escape');
    await dialog.locator('[data-name="cmdOk"]').click();
    const base = { type: 'form', form: 7 };
    assert.deepEqual(await sent(page), [
      { ...base, action: 'set', name: 'NumRows', value: '3' },
      { ...base, action: 'choose', name: 'cboType', value: 1 },
      { ...base, action: 'set', name: 'chkWrap', value: 0 },
      { ...base, action: 'set', name: 'optUnit', index: 1, value: 1 },
      { ...base, action: 'choose', name: 'lstSizes', value: 2 },
      { ...base, action: 'enter' },
      { ...base, action: 'escape' },
      { ...base, action: 'click', name: 'cmdOk' },
    ]);
    // What the server changes shows; a second form on top makes the first inert.
    controls[3] = { ...controls[3], text: 'ftp:', listIndex: 1 };
    controls[2] = { ...controls[2], text: '5' };
    const second = { id: 8, name: 'frmColor', caption: 'Colour', width: 200, height: 100, modal: true, controls: [] };
    await deliver(page, { type: 'state', forms: [form, second] });
    assert.equal(await dialog.locator('[data-name="NumRows"]').inputValue(), '5');
    assert.equal(await dialog.locator('[data-name="cboType"] input').inputValue(), 'ftp:');
    assert.ok(await dialog.evaluate((node) => node.inert));
    await deliver(page, { type: 'state', forms: [] });
    assert.equal(await inEditor(page, '.q-form').count(), 0);
    await page.close();
  });

  test('message boxes and the common dialogs answer with the person\'s choice', async () => {
    const cases = [
      { dialog: { kind: 'msgbox', prompt: 'Replace?', title: 'Quillet', style: 4 }, act: (d) => d.getByRole('button', { name: 'No' }).click(), value: 7 },
      { dialog: { kind: 'msgbox', prompt: 'Go on?', title: 'Quillet', style: 1 }, act: (d, page) => page.keyboard.press('Escape'), value: 2 },
      { dialog: { kind: 'msgbox', prompt: 'Done.', title: 'Quillet', style: 64 }, act: (d) => d.getByRole('button', { name: 'OK' }).click(), value: 1 },
      { dialog: { kind: 'input', prompt: 'Name:', title: 'Bookmark', text: 'old' }, act: async (d) => { await d.locator('[data-name="text"]').fill('top'); await d.getByRole('button', { name: 'OK' }).click(); }, value: 'top' },
      { dialog: { kind: 'input', prompt: 'Name:', title: 'Bookmark', text: '' }, act: (d) => d.getByRole('button', { name: 'Cancel' }).click(), value: null },
      { dialog: { kind: 'color', initial: 0xff0000, custom: [0x00ff00] }, act: (d) => d.getByRole('button', { name: 'OK' }).click(), value: 0xff0000 },
      { dialog: { kind: 'color', initial: 0, custom: [0x00ff00] }, act: async (d) => { await d.locator('.q-swatch').click(); await d.getByRole('button', { name: 'OK' }).click(); }, value: 0x00ff00 },
      { dialog: { kind: 'file', title: 'Open', filters: [['Pictures', '*.png;*.gif']] }, act: (d) => d.getByRole('button', { name: 'Cancel' }).click(), value: null },
    ];
    const page = await openEditor();
    for (const { dialog, act, value } of cases) {
      await clearSent(page);
      await deliver(page, { type: 'state', dialog });
      await act(inEditor(page, `[data-dialog="${dialog.kind}"]`), page);
      assert.deepEqual(await sent(page), [{ type: 'answer', kind: dialog.kind, value }], JSON.stringify(dialog));
      await deliver(page, { type: 'state', dialog: null });
      assert.equal(await inEditor(page, '.q-dialog').count(), 0);
    }
    await page.close();
  });

  test('the form posts TextHTML read from the control at submission', async () => {
    const page = await openEditor();
    await clearSent(page);
    await clearSent(page, 1);
    await page.click('#send');
    await page.waitForFunction(() => window.quilletSockets.every((s) => s.sent.some((m) => m.type === 'get-value')));
    for (const [socket, html] of [[0, '<P>fresh &amp; new</P>'], [1, '<B>other</B>']]) {
      const { req } = (await sent(page, 'get-value', socket))[0];
      await deliver(page, { type: 'value', req, html }, socket);
    }
    await page.waitForURL(/\/echo$/);
    assert.equal(await page.locator('#posted-body').textContent(), '<P>fresh &amp; new</P>');
    assert.equal(await page.locator('#posted-other').textContent(), '<B>other</B>');
    await page.close();
  });

  test('value writes through the server and reset restores the first value', async () => {
    const page = await openEditor();
    await clearSent(page);
    assert.match(await page.evaluate(() => document.querySelector('#first').value), /^<p>first <img/);
    await page.evaluate(() => { document.querySelector('#first').value = '<p>new</p>'; });
    assert.equal(await page.evaluate(() => document.querySelector('#first').value), '<p>new</p>');
    await page.evaluate(() => document.querySelector('form').reset());
    const writes = (await sent(page, 'set-value')).map((m) => m.html);
    assert.equal(writes[0], '<p>new</p>');
    assert.match(writes[1], /^<p>first <img/);
    // Written before the connection opens, the value is the first one.
    await page.evaluate(() => {
      const node = document.createElement('quillet-editor');
      node.value = '<p>early</p>';
      document.body.append(node);
      node.value = '<p>earlier still open</p>';
    });
    await page.waitForFunction(() => window.quilletSockets[2]?.sent.length > 0);
    assert.equal((await sent(page, 'hello', 2))[0].value, '<p>earlier still open</p>');
    await page.close();
  });

  test('an error is shown; a dropped connection resumes its session and sends what was held', async () => {
    const page = await openEditor();
    await deliver(page, VIEW);
    await deliver(page, { type: 'state', selection: { anchor: [4, 6], focus: [4, 6] } });
    await deliver(page, { type: 'error', message: 'A dialog is open.' });
    assert.equal(await inEditor(page, '.q-message').textContent(), 'A dialog is open.');
    await surface(page).locator('body').focus();
    await page.keyboard.type('a');
    const [first] = await sentNumbered(page, 'input');
    await page.evaluate(() => window.quilletSockets[0].close());
    // Typing goes on, shown at once, while the element reconnects.
    await page.keyboard.type('b');
    assert.equal(await frameEval(page, (doc) => doc.body.textContent), 'Hello worldSecondab');
    assert.equal(await inEditor(page, '.q-connection').textContent(), 'Reconnecting\u2026');
    await page.waitForFunction(() => window.quilletSockets.length === 3);
    const url = new URL(await page.evaluate(() => window.quilletSockets[2].url));
    assert.equal(url.searchParams.get('resume'), 's0');
    assert.equal(url.searchParams.get('key'), 'k0');
    assert.match(url.searchParams.get('route') ?? '', /^[0-9a-f]{24}$/);
    // Nothing goes before the server says it resumed; then what it did not handle goes, once.
    assert.deepEqual(await sent(page, undefined, 2), []);
    await deliver(page, { type: 'resumed', ack: first.seq }, 2);
    const again = await sentNumbered(page, 'input', 2);
    assert.deepEqual(again.map(({ op, text }) => [op, text]), [['insertText', 'b']]);
    assert.ok(again[0].seq > first.seq);
    assert.equal(await inEditor(page, '.q-connection').textContent(), '');
    await page.close();
  });
});
