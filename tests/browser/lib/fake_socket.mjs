// A stand-in for the page's WebSocket: the element's tests play the server. Messages the
// element sends collect in `socket.sent`; `socket.receive(message)` delivers one to it.
export const fakeSocketScript = () => {
  window.quilletSockets = [];
  class FakeSocket extends EventTarget {
    static CONNECTING = 0;
    static OPEN = 1;
    static CLOSING = 2;
    static CLOSED = 3;

    constructor(url) {
      super();
      this.url = String(url);
      this.readyState = FakeSocket.CONNECTING;
      this.sent = [];
      window.quilletSockets.push(this);
      setTimeout(() => {
        this.readyState = FakeSocket.OPEN;
        this.dispatchEvent(new Event('open'));
      }, 0);
    }

    send(data) {
      this.sent.push(JSON.parse(data));
    }

    receive(message) {
      this.dispatchEvent(new MessageEvent('message', { data: JSON.stringify(message) }));
    }

    close() {
      if (this.readyState === FakeSocket.CLOSED) return;
      this.readyState = FakeSocket.CLOSED;
      this.dispatchEvent(new CloseEvent('close', { code: 1006 }));
    }
  }
  window.WebSocket = FakeSocket;
};

// Opens `html` (served beside web/) with the stand-in socket; resolves when the element's
// socket has sent its hello.
export async function openWithFakeSocket(browser, server, html, path = '/fake.html') {
  const page = await browser.newPage();
  await page.addInitScript(fakeSocketScript);
  server.pages[path] = html;
  await page.goto(new URL(path, server.url).href);
  await page.waitForFunction(() => window.quilletSockets?.[0]?.sent.length > 0);
  return page;
}

// The messages the element sent (of one type), compared without the sequence number and
// the portable places the element adds for a reconnection (`sentNumbered` keeps them).
export const sent = (page, type, socket = 0) =>
  page.evaluate(([at, kind]) => window.quilletSockets[at].sent.filter((m) => !kind || m.type === kind)
    .map(({ seq, at: places, ...rest }) => rest), [socket, type]);

export const sentNumbered = (page, type, socket = 0) =>
  page.evaluate(([at, kind]) => window.quilletSockets[at].sent.filter((m) => !kind || m.type === kind),
    [socket, type]);

export const clearSent = (page, socket = 0) =>
  page.evaluate((at) => { window.quilletSockets[at].sent.length = 0; }, socket);

// Delivers a message and waits until the element has applied it.
export async function deliver(page, message, socket = 0) {
  await page.evaluate(([at, data]) => new Promise((done) => {
    const editor = document.querySelectorAll('quillet-editor')[at];
    if (data.type === 'state') editor.addEventListener('quillet-state', () => done(), { once: true });
    window.quilletSockets[at].receive(data);
    if (data.type !== 'state') setTimeout(done, 0);
  }), [socket, message]);
}
