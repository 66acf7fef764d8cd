# A forwarding HTTP proxy for GET that wants basic authentication ("user" / "password") and, unlike
# tinyproxy, answers a refused login with 407 again, as most proxies do. Prints its port.
import base64
import http.client
import http.server
import urllib.parse

GOOD = "Basic " + base64.b64encode(b"user:password").decode()
HOP_BY_HOP = {"proxy-authorization", "proxy-connection", "connection", "keep-alive", "transfer-encoding",
              "content-length"}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def reply(self, status, headers, body):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if self.headers.get("Proxy-Authorization") != GOOD:
            body = b"<html><head><title>407 Proxy Authentication Required</title></head></html>"
            self.reply(407, [("Proxy-Authenticate", 'Basic realm="strict"'), ("Content-Type", "text/html")], body)
            return
        target = urllib.parse.urlsplit(self.path)
        path = (target.path or "/") + ("?" + target.query if target.query else "")
        upstream = http.client.HTTPConnection(target.hostname, target.port or 80, timeout=30)
        headers = {k: v for k, v in self.headers.items() if k.lower() not in HOP_BY_HOP}
        upstream.request("GET", path, headers=headers)
        answer = upstream.getresponse()
        body = answer.read()
        upstream.close()
        self.reply(answer.status, [(k, v) for k, v in answer.getheaders() if k.lower() not in HOP_BY_HOP], body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
