// A TCP proxy for the browser tests that stands for a distant network: every chunk waits
// half the round trip in each direction (in order), and the test can cut every open
// connection at once, as a network change or a proxy restart does.
import { createServer, connect } from 'node:net';

export async function startDelayProxy({ target, roundTripMs = 0 }) {
  const targetUrl = new URL(target);
  const pairs = new Set();
  let oneWay = roundTripMs / 2;
  let refusing = false;

  const forward = (from, to) => {
    from.on('data', (chunk) => {
      const send = () => { if (!to.destroyed) to.write(chunk); };
      if (oneWay > 0) setTimeout(send, oneWay);
      else send();
    });
    // The other side ends after what is still on its way.
    from.on('end', () => setTimeout(() => to.end(), oneWay));
  };

  const server = createServer((client) => {
    if (refusing) {
      client.destroy();
      return;
    }
    const upstream = connect(Number(targetUrl.port), targetUrl.hostname);
    const pair = { client, upstream };
    pairs.add(pair);
    const drop = () => {
      pairs.delete(pair);
      client.destroy();
      upstream.destroy();
    };
    client.on('error', drop);
    upstream.on('error', drop);
    client.on('close', drop);
    upstream.on('close', drop);
    forward(client, upstream);
    forward(upstream, client);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    port,
    setRoundTrip(ms) { oneWay = ms / 2; },
    // Cuts every open connection (both ends see a reset).
    cut() {
      for (const { client, upstream } of [...pairs]) {
        client.resetAndDestroy?.() ?? client.destroy();
        upstream.destroy();
      }
      pairs.clear();
    },
    // While refusing, new connections are closed at once (the server is unreachable).
    refuse(on) { refusing = on; },
    openConnections: () => pairs.size,
    close() {
      this.cut();
      return new Promise((done) => server.close(done));
    },
  };
}
