// The editor on a host's own pages: nginx terminates TLS in front of `quillet serve`, and
// a host site of its own origin embeds the element with tokens from its backend. A person
// types, links a word through the dialog and saves; the host receives the HTML. Forged and
// expired tokens and an origin the server does not list are refused, and the element says
// why.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { createHmac, randomBytes } from 'node:crypto';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { connect, createServer as createTcpServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';

import { button, editor, form, selectWord, surface, untilView, waitReady } from './lib/editor_page.mjs';
import { launchBrowser, startQuillet, until, waitMs } from './lib/harness.mjs';

const NGINX = process.env.QUILLET_NGINX ?? '/usr/sbin/nginx';
const base64url = (data) => Buffer.from(data).toString('base64url');

// What a host's backend does: HMAC-SHA256 over base64url JSON.
function signToken(claims, key) {
  const body = `${base64url(JSON.stringify({ alg: 'HS256', typ: 'JWT' }))}.${base64url(JSON.stringify(claims))}`;
  return `${body}.${createHmac('sha256', key).update(body).digest('base64url')}`;
}

async function freePort() {
  const server = createTcpServer();
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  await new Promise((done) => server.close(done));
  return port;
}

async function untilListening(port, what) {
  await until(() => new Promise((answer) => {
    const socket = connect(port, '127.0.0.1');
    socket.on('connect', () => { socket.destroy(); answer(true); });
    socket.on('error', () => answer(false));
  }), `${what} listens on ${port}`, 15000);
}

// A host site: its page embeds the editor from editorUrl and takes its token from /token,
// which signs one only for a person with the site's cookie; /save records what is posted.
async function startHost(editorUrl, key, tokenKind) {
  const saved = [];
  const page = `<!DOCTYPE html><html><head><meta charset="utf-8"><title>Host</title>
<script type="module" src="${editorUrl}quillet-editor.js"></script></head><body>
<form method="post" action="/save">
<quillet-editor name="body" token-url="/token" style="display:block;width:760px;height:300px"><template><p>Hello from the host.</p></template></quillet-editor>
<button id="save" type="submit">Save</button></form></body></html>`;
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://host').pathname;
    if (path === '/') {
      response.writeHead(200, { 'content-type': 'text/html; charset=utf-8', 'set-cookie': 'person=ann; SameSite=Lax' });
      response.end(page);
    } else if (path === '/token') {
      // The element sends the page's cookies: no cookie, no token.
      if (!/person=ann/.test(request.headers.cookie ?? '')) {
        response.writeHead(401);
        response.end();
        return;
      }
      const now = Math.floor(Date.now() / 1000);
      const claims = { sub: 'ann', exp: tokenKind === 'expired' ? now - 60 : now + 600 };
      const token = signToken(claims, tokenKind === 'forged' ? 'a key the editor does not share, long enough' : key);
      response.writeHead(200, { 'content-type': 'application/json' });
      response.end(JSON.stringify({ token }));
    } else if (path === '/save' && request.method === 'POST') {
      const chunks = [];
      request.on('data', (chunk) => chunks.push(chunk));
      request.on('end', () => {
        saved.push(new URLSearchParams(Buffer.concat(chunks).toString('utf8')).get('body'));
        response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
        response.end('<!DOCTYPE html><title>Saved</title><p id="saved">Saved</p>');
      });
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const url = `http://127.0.0.1:${server.address().port}/`;
  return { url, origin: url.slice(0, -1), saved, close: () => new Promise((done) => server.close(done)) };
}

function nginxConfig(dir, port, upstream) {
  return `daemon off;
master_process off;
worker_processes 1;
pid ${dir}/nginx.pid;
error_log ${dir}/nginx-error.log warn;
events { worker_connections 256; }
http {
  access_log off;
  client_body_temp_path ${dir}/body;
  proxy_temp_path ${dir}/proxy;
  fastcgi_temp_path ${dir}/fastcgi;
  uwsgi_temp_path ${dir}/uwsgi;
  scgi_temp_path ${dir}/scgi;
  map $http_upgrade $connection_upgrade { default upgrade; '' close; }
  server {
    listen 127.0.0.1:${port} ssl;
    server_name localhost;
    ssl_certificate ${dir}/cert.pem;
    ssl_certificate_key ${dir}/key.pem;
    location / {
      proxy_pass http://127.0.0.1:${upstream};
      proxy_http_version 1.1;
      proxy_set_header Host $http_host;
      proxy_set_header Upgrade $http_upgrade;
      proxy_set_header Connection $connection_upgrade;
      proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;
      proxy_set_header X-Forwarded-Proto $scheme;
      proxy_set_header X-Forwarded-Host $http_host;
      proxy_read_timeout 1h;
      proxy_send_timeout 1h;
    }
  }
}
`;
}

const fixture = {};

before(async () => {
  const dir = mkdtempSync(join(tmpdir(), 'quillet-embed-'));
  fixture.dir = dir;
  const made = spawnSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1',
    '-subj', '/CN=localhost', '-keyout', join(dir, 'key.pem'), '-out', join(dir, 'cert.pem')]);
  assert.equal(made.status, 0, `openssl made no certificate: ${made.stderr}`);
  fixture.key = randomBytes(32).toString('hex');
  writeFileSync(join(dir, 'jwt.key'), fixture.key);
  const proxyPort = await freePort();
  fixture.editorUrl = `https://localhost:${proxyPort}/`;
  fixture.hosts = {};
  for (const kind of ['good', 'forged', 'expired', 'unlisted']) {
    fixture.hosts[kind] = await startHost(fixture.editorUrl, fixture.key, kind);
  }
  const listed = ['good', 'forged', 'expired'].map((kind) => `<origin>${fixture.hosts[kind].origin}</origin>`);
  writeFileSync(join(dir, 'serve.xml'), `<quillet-serve>
  <embedding>${listed.join('')}<token-key file="jwt.key"/></embedding>
  <public-url>${fixture.editorUrl}</public-url>
  <proxy>127.0.0.1</proxy>
  <folders><settings>${dir}/people</settings></folders>
</quillet-serve>`);
  fixture.quillet = await startQuillet({ args: ['--config', join(dir, 'serve.xml')] });
  const upstream = new URL(fixture.quillet.url).port;
  writeFileSync(join(dir, 'nginx.conf'), nginxConfig(dir, proxyPort, upstream));
  fixture.nginx = spawn(NGINX, ['-p', dir, '-c', join(dir, 'nginx.conf')], { stdio: ['ignore', 'inherit', 'inherit'] });
  fixture.nginxExit = new Promise((done) => fixture.nginx.on('exit', done));
  await untilListening(proxyPort, 'nginx');
  fixture.browser = await launchBrowser(['--ignore-certificate-errors']);
});

after(async () => {
  await fixture.browser?.close();
  if (fixture.nginx && fixture.nginx.exitCode === null) {
    fixture.nginx.kill('SIGQUIT');
    await fixture.nginxExit;
  }
  for (const host of Object.values(fixture.hosts ?? {})) await host.close();
  if (fixture.quillet) assert.equal(await fixture.quillet.stop(), 0, 'quillet serve ended with an error');
  if (fixture.dir) rmSync(fixture.dir, { recursive: true, force: true });
});

async function openHost(kind) {
  const context = await fixture.browser.newContext({ viewport: { width: 1000, height: 700 } });
  const page = await context.newPage();
  page.setDefaultTimeout(waitMs(20000));
  await page.goto(fixture.hosts[kind].url);
  return { context, page };
}

test('a person edits on the host\'s page through the proxy and the host receives the HTML', async () => {
  const { context, page } = await openHost('good');
  await waitReady(page, 0);
  await surface(page).getByText('Hello from the host.').click();
  await page.keyboard.press('End');
  await page.keyboard.type(' Written behind a proxy.');
  await untilView(page, (doc, wanted, text) => text().includes(wanted), 'Written behind a proxy.', 'the typed text shows');

  await selectWord(page, 'proxy');
  await button(page, 'Hyperlink').click();
  const link = form(page, 'frmHyperlink');
  await link.waitFor();
  await link.locator('[data-name="txtLink"]').fill('https://example.com/proxy');
  await link.locator('[data-name="cmdOK"]').click();
  await link.waitFor({ state: 'detached' });
  await untilView(page, (doc) => [...doc.querySelectorAll('a')].some((n) => n.getAttribute('href') === 'https://example.com/proxy'),
    undefined, '"proxy" links to the address');

  await page.click('#save');
  await page.locator('#saved').waitFor();
  const html = fixture.hosts.good.saved[0].replace(/&nbsp;/g, ' ');
  assert.match(html, /Hello from the host\. Written behind a <a href="https:\/\/example\.com\/proxy">proxy<\/a>\./i);
  await context.close();
});

for (const [kind, why] of [
  ['forged', /signature does not match/],
  ['expired', /expired/],
  ['unlisted', /may not embed this editor/],
]) {
  test(`a page with ${kind === 'unlisted' ? 'an origin the server does not list' : `a ${kind} token`} is refused and told why`, async () => {
    const { context, page } = await openHost(kind);
    const message = editor(page).locator('.q-message');
    await until(async () => why.test(await message.textContent()), `the element shows ${why}`);
    assert.equal(await message.isVisible(), true);
    assert.equal(await editor(page).locator('.q-toolbar [data-key]').count(), 0, 'no toolbar for a refused page');
    await context.close();
  });
}
