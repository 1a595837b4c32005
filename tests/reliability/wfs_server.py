"""A WFS 1.1 of two feature types on 127.0.0.1, for the tests that read a web feature service:
t:roads (lines) and t:parcels (polygons), one feature each. It answers GetCapabilities,
DescribeFeatureType and GetFeature (with RESULTTYPE=hits too), whatever the path.

Usage: wfs_server.py

Prints the port it listens on, then serves until it is killed.
"""
import http.server
import urllib.parse

CAPS = """<?xml version="1.0" encoding="UTF-8"?>
<wfs:WFS_Capabilities version="1.1.0" xmlns:wfs="http://www.opengis.net/wfs" xmlns:ows="http://www.opengis.net/ows" xmlns:ogc="http://www.opengis.net/ogc" xmlns:xlink="http://www.w3.org/1999/xlink" xmlns:t="http://example.org/t">
<ows:OperationsMetadata>
<ows:Operation name="GetFeature"><ows:DCP><ows:HTTP><ows:Get xlink:href="BASE"/></ows:HTTP></ows:DCP>
<ows:Parameter name="resultType"><ows:Value>results</ows:Value><ows:Value>hits</ows:Value></ows:Parameter></ows:Operation>
<ows:Operation name="DescribeFeatureType"><ows:DCP><ows:HTTP><ows:Get xlink:href="BASE"/></ows:HTTP></ows:DCP></ows:Operation>
</ows:OperationsMetadata>
<wfs:FeatureTypeList>
<wfs:FeatureType><wfs:Name>t:roads</wfs:Name><wfs:Title>roads</wfs:Title><wfs:DefaultSRS>urn:ogc:def:crs:EPSG::4326</wfs:DefaultSRS><wfs:OutputFormats><wfs:Format>text/xml; subtype=gml/3.1.1</wfs:Format></wfs:OutputFormats><ows:WGS84BoundingBox><ows:LowerCorner>0 0</ows:LowerCorner><ows:UpperCorner>1 1</ows:UpperCorner></ows:WGS84BoundingBox></wfs:FeatureType>
<wfs:FeatureType><wfs:Name>t:parcels</wfs:Name><wfs:Title>parcels</wfs:Title><wfs:DefaultSRS>urn:ogc:def:crs:EPSG::4326</wfs:DefaultSRS><wfs:OutputFormats><wfs:Format>text/xml; subtype=gml/3.1.1</wfs:Format></wfs:OutputFormats><ows:WGS84BoundingBox><ows:LowerCorner>0 0</ows:LowerCorner><ows:UpperCorner>1 1</ows:UpperCorner></ows:WGS84BoundingBox></wfs:FeatureType>
</wfs:FeatureTypeList>
</wfs:WFS_Capabilities>"""

def schema(names):
    elements = ""
    for n in names:
        geom = "gml:MultiLineStringPropertyType" if n == "roads" else "gml:MultiSurfacePropertyType"
        elements += """<xsd:complexType name="%sType"><xsd:complexContent><xsd:extension base="gml:AbstractFeatureType"><xsd:sequence>
<xsd:element name="name" type="xsd:string" minOccurs="0"/><xsd:element name="geom" type="%s" minOccurs="0"/>
</xsd:sequence></xsd:extension></xsd:complexContent></xsd:complexType>
<xsd:element name="%s" type="t:%sType" substitutionGroup="gml:_Feature"/>""" % (n, geom, n, n)
    return """<?xml version="1.0" encoding="UTF-8"?>
<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:gml="http://www.opengis.net/gml" xmlns:t="http://example.org/t" targetNamespace="http://example.org/t" elementFormDefault="qualified">
<xsd:import namespace="http://www.opengis.net/gml" schemaLocation="http://schemas.opengis.net/gml/3.1.1/base/gml.xsd"/>
%s</xsd:schema>""" % elements

def features(name, hits):
    if hits:
        return '<?xml version="1.0"?><wfs:FeatureCollection xmlns:wfs="http://www.opengis.net/wfs" numberOfFeatures="1"/>'
    if name == "roads":
        g = '<gml:MultiLineString srsName="urn:ogc:def:crs:EPSG::4326"><gml:lineStringMember><gml:LineString><gml:posList>0 0 1 1</gml:posList></gml:LineString></gml:lineStringMember></gml:MultiLineString>'
    else:
        g = '<gml:MultiSurface srsName="urn:ogc:def:crs:EPSG::4326"><gml:surfaceMember><gml:Polygon><gml:exterior><gml:LinearRing><gml:posList>0 0 0 1 1 1 0 0</gml:posList></gml:LinearRing></gml:exterior></gml:Polygon></gml:surfaceMember></gml:MultiSurface>'
    return """<?xml version="1.0" encoding="UTF-8"?>
<wfs:FeatureCollection xmlns:wfs="http://www.opengis.net/wfs" xmlns:gml="http://www.opengis.net/gml" xmlns:t="http://example.org/t" numberOfFeatures="1">
<gml:featureMember><t:%s gml:id="%s.1"><t:name>one</t:name><t:geom>%s</t:geom></t:%s></gml:featureMember>
</wfs:FeatureCollection>""" % (name, name, g, name)

class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass
    def do_GET(self):
        q = {k.lower(): v for k, v in urllib.parse.parse_qsl(urllib.parse.urlsplit(self.path).query)}
        req = q.get("request", "").lower()
        base = "http://127.0.0.1:%d%s" % (self.server.server_port, urllib.parse.urlsplit(self.path).path)
        if req == "getcapabilities":
            body = CAPS.replace("BASE", base)
        elif req == "describefeaturetype":
            names = [n.split(":")[-1] for n in q.get("typename", "t:roads,t:parcels").split(",")]
            body = schema(names)
        elif req == "getfeature":
            body = features(q.get("typename", "").split(":")[-1], q.get("resulttype", "") == "hits")
        else:
            self.send_error(400); return
        data = body.encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_port, flush=True)
server.serve_forever()
