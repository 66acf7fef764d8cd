# A local HTTP server asking for basic authentication (user "u", password "p"), or with the
# argument "open" asking for none; prints its port.
import http.server
import sys


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if OPEN or self.headers.get("Authorization") == "Basic dTpw":
            body = b"<html><head><title>authorized</title></head></html>"
            self.send_response(200)
        else:
            body = b"<html><head><title>denied</title></head></html>"
            self.send_response(401)
            self.send_header("WWW-Authenticate", 'Basic realm="tavrin-test"')
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


OPEN = len(sys.argv) > 1 and sys.argv[1] == "open"
server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
