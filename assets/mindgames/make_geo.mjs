// Writes geo/countries.geo.json, the country outlines of "Find the Country".
//
// Source: the npm package world-atlas 2.0.2 (ISC licence), which ships Natural Earth's
// admin-0 countries (public domain) as TopoJSON. The outlines are the 1:50m ones; the set of
// countries is that of its 1:110m map (sovereign states and a few large territories) plus
// Malta, so that small dependencies do not become questions. Coordinates are rounded to
// 0.01° (about a kilometre) and repeated points dropped to keep the file small.
//
//   mkdir /tmp/geo && cd /tmp/geo && npm install world-atlas@2.0.2 topojson-client@3.1.0
//   node <repo>/assets/mindgames/make_geo.mjs /tmp/geo/node_modules > <repo>/assets/mindgames/geo/countries.geo.json
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";

const modules = process.argv[2];
const require = createRequire(modules + "/");
const topojson = require("topojson-client");
const load = (file) => JSON.parse(readFileSync(`${modules}/world-atlas/${file}`, "utf8"));

// world-atlas names -> the names the game's tables (display names, capitals, exclusions) use.
const rename = {
  "Bahamas": "The Bahamas",
  "Bosnia and Herz.": "Bosnia and Herzegovina",
  "Central African Rep.": "Central African Republic",
  "Congo": "Republic of the Congo",
  "Czechia": "Czech Republic",
  "Côte d'Ivoire": "Ivory Coast",
  "Dem. Rep. Congo": "Democratic Republic of the Congo",
  "Dominican Rep.": "Dominican Republic",
  "Eq. Guinea": "Equatorial Guinea",
  "Falkland Is.": "Falkland Islands",
  "Fr. S. Antarctic Lands": "French Southern and Antarctic Lands",
  "Guinea-Bissau": "Guinea Bissau",
  "N. Cyprus": "Northern Cyprus",
  "Palestine": "West Bank",
  "S. Sudan": "South Sudan",
  "Serbia": "Republic of Serbia",
  "Solomon Is.": "Solomon Islands",
  "Tanzania": "United Republic of Tanzania",
  "Timor-Leste": "East Timor",
  "W. Sahara": "Western Sahara",
  "eSwatini": "Swaziland",
};

const small = load("countries-110m.json");
const wanted = new Set(small.objects.countries.geometries.map((g) => g.properties.name));
wanted.add("Malta");

const detailed = load("countries-50m.json");
const collection = topojson.feature(detailed, detailed.objects.countries);

const round = (v) => Math.round(v * 100) / 100;
function ring(points) {
  const out = [];
  for (const [lon, lat] of points) {
    const p = [round(lon), round(lat)];
    const last = out[out.length - 1];
    if (!last || last[0] !== p[0] || last[1] !== p[1]) out.push(p);
  }
  // A ring needs three corners besides the closing point to enclose anything.
  return out.length >= 4 ? out : null;
}
function polygon(rings) {
  const kept = rings.map(ring);
  if (!kept[0]) return null; // the outer ring collapsed: the holes go with it
  return kept.filter((r) => r);
}

const features = [];
const seen = new Set();
for (const f of collection.features) {
  const source = f.properties.name;
  if (!wanted.has(source) || !f.geometry) continue;
  const name = rename[source] ?? source;
  const g = f.geometry;
  const polys = (g.type === "Polygon" ? [g.coordinates] : g.coordinates).map(polygon).filter((p) => p);
  if (polys.length === 0) continue;
  seen.add(source);
  const geometry = polys.length === 1
    ? { type: "Polygon", coordinates: polys[0] }
    : { type: "MultiPolygon", coordinates: polys };
  features.push({ type: "Feature", properties: { name }, geometry });
}
for (const name of wanted) if (!seen.has(name)) console.error(`missing from the 1:50m map: ${name}`);
for (const name of Object.keys(rename)) if (!seen.has(name)) console.error(`rename of an absent name: ${name}`);

// One feature a line: compact, yet a change to one country stays one line in a diff.
process.stdout.write('{"type":"FeatureCollection","features":[\n');
process.stdout.write(features.map((f) => JSON.stringify(f)).join(",\n"));
process.stdout.write("\n]}\n");
