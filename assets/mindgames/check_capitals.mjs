// Compares the game's capital table (written in geo_data.cpp) with the capitals of the npm
// package countries-list 3.4.1 (MIT licence) and prints where they differ. The game keeps its
// own table; this only shows a reader which entries a second source spells or chooses otherwise.
//
//   cd /tmp/geo && npm install countries-list@3.4.1
//   node <repo>/assets/mindgames/check_capitals.mjs /tmp/geo/node_modules
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { dirname, join } from "node:path";

const here = dirname(fileURLToPath(import.meta.url));
const source = readFileSync(
  join(here, "../../app/src/features/games/games/find_country/geo_data.cpp"), "utf8");
const block = source.slice(source.indexOf("kCapitals[]"), source.indexOf("};", source.indexOf("kCapitals[]")));
const ours = [...block.matchAll(/\{u"([^"]+)", u"([^"]+)"\}/g)].map((m) => [m[1], m[2]]);

const list = JSON.parse(readFileSync(`${process.argv[2]}/countries-list/countries.min.json`, "utf8"));
const theirs = new Map(Object.values(list).map((c) => [fold(c.name), c.capital]));
const otherName = {
  "Czech Republic": "Czechia", "Ivory Coast": "Ivory Coast", "Swaziland": "Eswatini",
  "Macedonia": "North Macedonia", "East Timor": "East Timor", "Republic of Serbia": "Serbia",
  "United Republic of Tanzania": "Tanzania", "The Bahamas": "Bahamas",
  "Guinea Bissau": "Guinea-Bissau", "United States of America": "United States",
  "Democratic Republic of the Congo": "Democratic Republic of the Congo",
  "Republic of the Congo": "Republic of the Congo", "Turkey": "Türkiye",
};

function fold(text) {
  return text.normalize("NFKD").replace(/\p{M}/gu, "").toLowerCase().replace(/[^a-z0-9]/g, "");
}

let same = 0;
for (const [country, capital] of ours) {
  const other = theirs.get(fold(otherName[country] ?? country));
  if (other === undefined) console.log(`${country}: not in countries-list under this name`);
  else if (fold(other) !== fold(capital)) console.log(`${country}: ours ${capital}, countries-list ${other}`);
  else same++;
}
console.log(`${same} of ${ours.length} capitals agree`);
