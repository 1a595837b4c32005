"""Serves the features of a GeoJSON file as an OGC API - Features service on 127.0.0.1, with
pages (limit, offset) and a bounding-box filter (bbox), for the tests that read a feature
service through GDAL's OAPIF driver.

Usage: features_server.py GEOJSON COLLECTION LOG

Prints the port it listens on, then serves until it is killed. Each request's path and query is
appended to LOG, one a line. A page holds `limit` features (10 when the request gives none, as
servers commonly default), at most 10,000.
"""
import http.server
import json
import sys
import threading
import urllib.parse

SOURCE, COLLECTION, LOG = sys.argv[1], sys.argv[2], sys.argv[3]
with open(SOURCE) as source:
    FEATURES = json.load(source)["features"]
lock = threading.Lock()


def bounds(geometry):
    xs, ys = [], []

    def walk(coordinates):
        if coordinates and isinstance(coordinates[0], (int, float)):
            xs.append(coordinates[0])
            ys.append(coordinates[1])
        else:
            for part in coordinates:
                walk(part)

    walk(geometry["coordinates"])
    return min(xs), min(ys), max(xs), max(ys)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_json(self, document, kind="application/json"):
        body = json.dumps(document).encode()
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        with lock:
            with open(LOG, "a") as log:
                log.write(self.path + "\n")
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query))
        root = "http://127.0.0.1:%d" % self.server.server_port
        items = "%s/collections/%s/items" % (root, COLLECTION)
        collection = {
            "id": COLLECTION,
            "title": COLLECTION,
            "links": [{"href": items, "rel": "items", "type": "application/geo+json"}],
        }
        path = url.path.rstrip("/")
        if path == "":
            self.send_json({"links": [
                {"href": root + "/conformance", "rel": "conformance", "type": "application/json"},
                {"href": root + "/collections", "rel": "data", "type": "application/json"},
            ]})
        elif path == "/conformance":
            self.send_json({"conformsTo": [
                "http://www.opengis.net/spec/ogcapi-features-1/1.0/conf/core",
                "http://www.opengis.net/spec/ogcapi-features-1/1.0/conf/geojson",
            ]})
        elif path == "/collections":
            self.send_json({"collections": [collection], "links": []})
        elif path == "/collections/" + COLLECTION:
            self.send_json(collection)
        elif path == "/collections/%s/items" % COLLECTION:
            self.send_items(query, items)
        else:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()

    def send_items(self, query, items):
        matched = FEATURES
        if "bbox" in query:
            x0, y0, x1, y1 = (float(v) for v in query["bbox"].split(",")[:4])
            matched = [f for f in FEATURES if f["geometry"] and (
                lambda b: b[0] <= x1 and b[2] >= x0 and b[1] <= y1 and b[3] >= y0)(
                    bounds(f["geometry"]))]
        limit = min(int(query.get("limit", 10)), 10000)
        offset = int(query.get("offset", 0))
        page = matched[offset:offset + limit]
        links = []
        if offset + limit < len(matched):
            following = dict(query, limit=str(limit), offset=str(offset + limit))
            links.append({"href": items + "?" + urllib.parse.urlencode(following),
                          "rel": "next", "type": "application/geo+json"})
        self.send_json({"type": "FeatureCollection", "features": page,
                        "numberMatched": len(matched), "numberReturned": len(page),
                        "links": links}, "application/geo+json")


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_port, flush=True)
server.serve_forever()
