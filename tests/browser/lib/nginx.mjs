// nginx in front of several `quillet serve` processes, as docs/deploy.md sets it up (plain
// http, for tests): an editor's WebSocket, pictures and uploads carry its routing key
// (`route=`) and go to the server the key hashes to; everything else is balanced round
// robin.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { until } from './harness.mjs';
import { freePort } from './tokens.mjs';

export const nginxPath = process.env.QUILLET_NGINX ?? '/usr/sbin/nginx';

export async function untilListening(port, what) {
  await until(() => new Promise((answer) => {
    const socket = connect(port, '127.0.0.1');
    socket.on('connect', () => { socket.destroy(); answer(true); });
    socket.on('error', () => answer(false));
  }), `${what} listens on ${port}`, 15000);
}

// The configuration: upstreams are "127.0.0.1:PORT" addresses of the servers.
export function balancerConfig(dir, port, upstreams) {
  const servers = upstreams.map((address) => `    server ${address};`).join('\n');
  const proxied = `
      proxy_http_version 1.1;
      proxy_set_header Host $http_host;
      proxy_set_header Upgrade $http_upgrade;
      proxy_set_header Connection $connection_upgrade;
      proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;
      proxy_set_header X-Forwarded-Proto $scheme;
      proxy_set_header X-Forwarded-Host $http_host;
      proxy_read_timeout 1h;
      proxy_send_timeout 1h;`;
  return `daemon off;
master_process off;
worker_processes 1;
pid ${dir}/nginx.pid;
error_log ${dir}/nginx-error.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path ${dir}/body;
  proxy_temp_path ${dir}/proxy;
  fastcgi_temp_path ${dir}/fastcgi;
  uwsgi_temp_path ${dir}/uwsgi;
  scgi_temp_path ${dir}/scgi;
  map $http_upgrade $connection_upgrade { default upgrade; '' close; }
  upstream quillet_route {
    hash $arg_route consistent;
${servers}
  }
  upstream quillet {
${servers}
  }
  server {
    listen 127.0.0.1:${port};
    server_name localhost;
    client_max_body_size 8m;
    location = /ws { proxy_pass http://quillet_route;${proxied}
    }
    location = /picture { proxy_pass http://quillet_route;${proxied}
    }
    location = /upload { proxy_pass http://quillet_route;${proxied}
    }
    location / { proxy_pass http://quillet;${proxied}
    }
  }
}
`;
}

// Starts nginx on a free loopback port in front of upstreams; stop() ends it and removes
// its folder.
export async function startBalancer(upstreams) {
  const dir = mkdtempSync(join(tmpdir(), 'quillet-balancer-'));
  const port = await freePort();
  writeFileSync(join(dir, 'nginx.conf'), balancerConfig(dir, port, upstreams));
  const child = spawn(nginxPath, ['-p', dir, '-c', join(dir, 'nginx.conf')],
    { stdio: ['ignore', 'inherit', 'inherit'] });
  const exited = new Promise((done) => child.on('exit', done));
  await untilListening(port, 'nginx');
  return {
    url: `http://127.0.0.1:${port}/`,
    port,
    async stop() {
      if (child.exitCode === null) {
        child.kill('SIGQUIT');
        await exited;
      }
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
