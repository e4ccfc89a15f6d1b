// Host tokens for the browser tests, made as a host's backend makes them: HS256 over
// base64url JSON, and a free loopback port for servers a test starts on a fixed address.
import { createHmac } from 'node:crypto';
import { createServer } from 'node:net';

const base64url = (data) => Buffer.from(data).toString('base64url');

export function signToken(claims, key) {
  const body = `${base64url(JSON.stringify({ alg: 'HS256', typ: 'JWT' }))}.${base64url(JSON.stringify(claims))}`;
  return `${body}.${createHmac('sha256', key).update(body).digest('base64url')}`;
}

// A token for the person "ann", good for an hour.
export const personToken = (key) => signToken({ sub: 'ann', exp: Math.floor(Date.now() / 1000) + 3600 }, key);

export async function freePort() {
  const probe = createServer();
  await new Promise((done) => probe.listen(0, '127.0.0.1', done));
  const { port } = probe.address();
  await new Promise((done) => probe.close(done));
  return port;
}
