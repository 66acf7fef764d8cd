# A local HTTP server asking for basic authentication (user "u", password "p"), or with the
# argument "open" asking for none; prints its port. "/set-cookie" sets a session cookie; the title
# of "/cookie" is "cookie:" and the Cookie header the request carried.
import http.server
import sys


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if OPEN or self.headers.get("Authorization") == "Basic dTpw":
            title = "authorized"
            if self.path == "/cookie":
                title = "cookie:" + self.headers.get("Cookie", "")
            body = ("<html><head><title>%s</title></head></html>" % title).encode()
            self.send_response(200)
            if self.path == "/set-cookie":
                self.send_header("Set-Cookie", "session=kept; Path=/")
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
