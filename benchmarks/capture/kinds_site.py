"""Serves the test pages of hard kinds to save, as the tests' own server does.

python3 kinds_site.py PORTFILE [BENCHDIR [DOCSDIR]]

Listens on 127.0.0.1 at a port the system picks and writes the port into
PORTFILE. /kinds/... is tests/support/fixtures/kinds with the rules of its
site.txt (generated pictures, a font, empty and failing answers, declared
types, pages with the server's own address filled in); /bench/... is
BENCHDIR, the site mkpage.py wrote; /docs/... is DOCSDIR, pages others
wrote (installed documentation), whose links to shared files elsewhere under
/usr/share are followed as a packaged site's server would. Stops when killed.
"""
import http.server
import os
import struct
import sys
import urllib.parse
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
KINDS = os.path.join(HERE, "..", "..", "tests", "support", "fixtures", "kinds")
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"


def png(rgb, side=20):
    raw = b"".join(b"\x00" + bytes(rgb) * side for _ in range(side))

    def chunk(t, d):
        c = struct.pack(">I", len(d)) + t + d
        return c + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def rules():
    out, n = {}, 0
    with open(os.path.join(KINDS, "site.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            kind, rest = line.split(" ", 1)
            if kind == "picture":
                n += 1
                out[rest] = ("picture", ((37 * n) % 256, (101 * n + 60) % 256, 160))
            elif kind in ("font", "template"):
                out[rest] = (kind, None)
            else:
                path, arg = rest.split(" ", 1)
                out[path] = (kind, arg)
    return out


TYPES = {".htm": "text/html", ".html": "text/html", ".css": "text/css", ".js": "text/javascript",
         ".png": "image/png", ".ttf": "font/ttf", ".woff2": "font/woff2", ".svg": "image/svg+xml",
         ".gif": "image/gif", ".jpg": "image/jpeg", ".ico": "image/x-icon", ".json": "application/json"}


class Handler(http.server.BaseHTTPRequestHandler):
    site = {}
    bench = None
    docs = None

    def log_message(self, *args):
        pass

    def answer(self, status, body=b"", ctype="text/html"):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def file(self, root, rel, within=None):
        path = os.path.realpath(os.path.join(root, rel))
        if not path.startswith(os.path.realpath(within or root) + os.sep) or not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def do_GET(self):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path, errors="surrogateescape")
        ctype = TYPES.get(os.path.splitext(path)[1].lower(), "application/octet-stream")
        if path.startswith("/bench/") and self.bench:
            body = self.file(self.bench, path[len("/bench/"):])
            return self.answer(200, body, ctype) if body is not None else self.answer(404, b"Not Found")
        if path.startswith("/docs/") and self.docs and ".." not in path.split("/"):
            body = self.file(self.docs, path[len("/docs/"):], "/usr/share")
            return self.answer(200, body, ctype) if body is not None else self.answer(404, b"Not Found")
        rule = self.site.get(path)
        if rule:
            kind, arg = rule
            if kind == "picture":
                return self.answer(200, png(arg), "image/png")
            if kind == "font":
                with open(FONT, "rb") as f:
                    return self.answer(200, f.read(), "font/ttf")
            if kind == "empty":
                return self.answer(200, b"", arg)
            if kind == "status":
                return self.answer(int(arg), b"refused")
            if kind == "type":
                ctype = arg
        if path.startswith("/kinds/"):
            body = self.file(KINDS, path[len("/kinds/"):])
            if body is None:
                return self.answer(404, b"Not Found")
            if rule and rule[0] == "template":
                host = "127.0.0.1:%d" % self.server.server_address[1]
                body = body.replace(b"{origin}", b"http://" + host.encode()).replace(b"{host}", host.encode())
            return self.answer(200, body, ctype)
        self.answer(404, b"Not Found")

    do_HEAD = do_GET

    def do_POST(self):
        self.answer(404, b"Not Found")


def main():
    Handler.site = rules()
    Handler.bench = sys.argv[2] if len(sys.argv) > 2 and sys.argv[2] else None
    Handler.docs = sys.argv[3] if len(sys.argv) > 3 else None
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    # Written whole and then renamed, so a reader never sees half a number.
    with open(sys.argv[1] + ".part", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(sys.argv[1] + ".part", sys.argv[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
