// serve.js: a static file server for the browser build, on 127.0.0.1 only. A file with a
// .gz beside it goes out compressed to a browser that accepts gzip. Every file has an ETag
// and a Last-Modified, and a request that names the copy it has gets 304 Not Modified.
// No packages: Node alone.
// Usage: node web/serve.js DIR [PORT]   (PORT 0 picks a free one; the line "serving URL" says which)
//        node web/serve.js --check PORT  (is PORT a port this server can listen on? one line if not)
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};

function serve(root, port, onReady) {
  root = path.resolve(root);
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch (e) {
      res.writeHead(400).end();
      return;
    }
    if (name.endsWith('/'))
      name += 'index.html';
    const file = path.join(root, path.normalize(name));
    // Nothing outside the folder, and nothing but regular files.
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    const stat = statOf(file);
    if (!stat || !stat.isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    const headers = {
      'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
      'Vary': 'Accept-Encoding',
    };
    let body = file, sent = stat;
    const gz = file + '.gz';
    const gzStat = /\bgzip\b/.test(req.headers['accept-encoding'] || '') ? statOf(gz) : null;
    if (gzStat && gzStat.isFile() && gzStat.mtimeMs >= stat.mtimeMs) {
      body = gz;
      sent = gzStat;
      headers['Content-Encoding'] = 'gzip';
    }
    // The copy a client holds is named by its size and time (and whether it is the
    // compressed one); HTTP dates have whole seconds.
    headers['ETag'] = `"${sent.size.toString(16)}-${Math.floor(sent.mtimeMs).toString(16)}${body === gz ? '-gz' : ''}"`;
    headers['Last-Modified'] = new Date(Math.floor(stat.mtimeMs / 1000) * 1000).toUTCString();
    const match = req.headers['if-none-match'];
    const since = Date.parse(req.headers['if-modified-since'] || '');
    if (match !== undefined ? match.split(/\s*,\s*/).includes(headers['ETag']) || match.trim() === '*'
                            : !isNaN(since) && Math.floor(stat.mtimeMs / 1000) * 1000 <= since) {
      res.writeHead(304, { 'ETag': headers['ETag'], 'Last-Modified': headers['Last-Modified'],
                           'Cache-Control': headers['Cache-Control'], 'Vary': headers['Vary'] });
      res.end();
      return;
    }
    headers['Content-Length'] = sent.size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    // A file a rebuild takes away between the look and the read cuts this answer short,
    // never the server.
    fs.createReadStream(body).on('error', () => res.destroy()).pipe(res);
  });
  server.on('error', e => {
    console.error(listenError(port, e));
    process.exit(1);
  });
  server.listen(port, '127.0.0.1', () => onReady(server, `http://127.0.0.1:${server.address().port}/`));
  return server;
}

// The file's stat, or null when it cannot be had (gone, unreadable).
function statOf(file) {
  try {
    return fs.statSync(file);
  } catch (e) {
    return null;
  }
}

// The one line that says why port cannot be listened on.
function listenError(port, e) {
  if (e.code === 'EADDRINUSE')
    return `serve.js: port ${port} is in use on 127.0.0.1; stop what uses it or name another port`;
  if (e.code === 'EACCES')
    return `serve.js: port ${port} needs privileges this user lacks; name a port above 1023`;
  return `serve.js: cannot listen on 127.0.0.1 port ${port}: ${e.message}`;
}

// A port as given on the command line, or null when it is none (a whole number 0 to 65535).
function parsePort(text) {
  if (!/^[0-9]{1,5}$/.test(text || ''))
    return null;
  const port = Number(text);
  return port <= 65535 ? port : null;
}

module.exports = { serve };

if (require.main === module) {
  if (process.argv[2] === '--check') {
    const port = parsePort(process.argv[3]);
    if (port === null) {
      console.error(`serve.js: "${process.argv[3] || ''}" is not a port (a whole number from 0 to 65535)`);
      process.exit(2);
    }
    const probe = http.createServer();
    probe.on('error', e => {
      console.error(listenError(port, e));
      process.exit(1);
    });
    probe.listen(port, '127.0.0.1', () => probe.close());
  } else {
    const dir = process.argv[2];
    const port = parsePort(process.argv[3] || '8080');
    if (!dir || port === null) {
      console.error('usage: node serve.js DIR [PORT]   (PORT a whole number from 0 to 65535)');
      process.exit(2);
    }
    serve(dir, port, (server, url) => console.log(`serving ${url}`));
  }
}
