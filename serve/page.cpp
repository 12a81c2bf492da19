// The web page at /: one self-contained HTML file (no scripts, fonts or styles from the net, so it
// works in a shack with no internet) that draws what the JSON API gives: the home-centred coverage
// map, the band x hour reliability grid for a DX station typed as a call, locator or position, and
// the MUF over the 24 hours. Element ids (#dx, #mode, #power, #month, #ssn, #path, #utc, #band,
// #map, #grid, #muf, #status, #summary) are what the browser test reads; keep them. #help says
// where the methods come from. It fits a phone (390 px): the grid scrolls inside its box, the
// map's legend is the page's own text and wraps. /favicon.svg and /favicon.ico are the program's
// icon.
#include "serve/service.h"

#include <array>
#include <cstdio>
#include <string>

#include "engine/coverage.h"
#include "map/area_picture.h"

namespace serve {

namespace {

constexpr const char* PAGE = R"PAGE(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>SKYHOP</title>
<link rel="icon" href="/favicon.svg" type="image/svg+xml">
<style>
  body { background: #101418; color: #e8e8e8; font: 14px/1.4 sans-serif; margin: 0 1em 2em; overflow-wrap: anywhere; }
  h1 { font-size: 1.4em; margin: .5em 0 .2em; }
  h1 small { font-size: .6em; color: #9aa; font-weight: normal; }
  h2 { font-size: 1.05em; margin: 1.2em 0 .4em; }
  form { display: flex; flex-wrap: wrap; gap: .4em 1.2em; align-items: end; }
  label { display: flex; flex-direction: column; font-size: .85em; color: #bcc; }
  input, select { background: #1c2228; color: #fff; border: 1px solid #456; padding: .25em .4em; font-size: 1.05em; }
  #dx { width: 14em; max-width: 80vw; text-transform: uppercase; }
  #power, #ssn { width: 6em; }
  #status { min-height: 1.4em; color: #fc6; }
  #summary { color: #cde; }
  #map { display: block; width: 100%; max-width: 1280px; height: auto; background: #000; }
  #grid-box { overflow-x: auto; max-width: 100%; }
  table#grid { border-collapse: collapse; font-size: .8em; }
  #grid tbody th { position: sticky; left: 0; background: #101418; }
  #grid th { font-weight: normal; color: #bcc; padding: 1px 4px; }
  #grid td { width: 2.1em; height: 1.5em; text-align: center; border: 1px solid #101418; }
  #grid td.r0 { background: #000; color: #777; }
  #grid td.r1 { background: #c33; color: #fff; }
  #grid td.r2 { background: #dd3; color: #000; }
  #grid td.r3 { background: #3b3; color: #000; }
  #grid td.now { outline: 2px solid #fff; }
  #muf { display: block; width: 100%; max-width: 760px; background: #000; }
  .legend { display: flex; flex-wrap: wrap; gap: .3em; align-items: center; }
  .legend span { display: inline-block; padding: 0 .6em; }
</style>
</head>
<body>
<h1>SKYHOP <small id="model"></small></h1>
<form id="controls" autocomplete="off" onsubmit="return false">
  <label>DX: call, locator or lat,lon (east +)<input id="dx" placeholder="VP8LP, JA1ABC, FN20, -33.9,151.2"></label>
  <label>Mode<select id="mode">
    <option>CW</option><option selected>SSB</option><option>AM</option><option>RTTY</option>
    <option>FT8</option><option>FT4</option><option>WSPR</option></select></label>
  <label>Power W<input id="power" type="number" min="0.001" max="10000" step="any"></label>
  <label>Month<select id="month"></select></label>
  <label>SSN<input id="ssn" type="number" min="0" max="300" step="any" placeholder="SUNSPOT.TBL"></label>
  <label>Path<select id="path"><option value="SP">short</option><option value="LP">long</option></select></label>
  <label>Map UTC<select id="utc"></select></label>
  <label>Map colours<select id="band"><option value="">MUF</option></select></label>
</form>
<p id="status"></p>
<h2>Coverage from home</h2>
<img id="map" alt="coverage map from home">
<p id="map-legend" class="legend"></p>
<h2>Band reliability by UTC hour <span id="summary"></span></h2>
<div id="grid-box"><table id="grid"></table></div>
<p class="legend">Classes by the reliability for the mode: <span style="background:#000">closed: below 10 %</span><span
   style="background:#c33">weak: below 33 %</span><span style="background:#dd3;color:#000">fair: below 66 %</span><span
   style="background:#3b3;color:#000">strong: 66 % and up</span></p>
<h2>MUF and LUF over 24 hours UTC</h2>
<svg id="muf" viewBox="0 0 760 260" xmlns="http://www.w3.org/2000/svg"></svg>
<h2>About the predictions</h2>
<p id="help">The MUF comes from the method of SKYHOP.DEF (shown beside the title): SKYHOP's own forms of
  MAXIMUF 3.0 and MINIMUF 3.5. The CCIR maps of foF2 and M(3000)F2 do not come with SKYHOP: run
  <code>skyhop-predict --get-ccir</code> once to fetch them into ~/.local/share/skyhop/ccir.</p>
<script>
"use strict";
const $ = (id) => document.getElementById(id);
const SVG = "http://www.w3.org/2000/svg";
const months = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
const now = new Date();
months.forEach((name, i) => $("month").add(new Option(name, String(i + 1), false, i === now.getUTCMonth())));
for (let h = 0; h < 24; h++) $("utc").add(new Option(String(h).padStart(2, "0") + ":00", String(h), false, h === now.getUTCHours()));

function query(names) {
  const q = new URLSearchParams();
  for (const n of names) {
    const v = $(n).value.trim();
    if (v !== "") q.set(n, v);
  }
  return q;
}

// The grid's classes as the server gives them (by the reliability, at HamClock's steps), in its colours.
const CLASSES = ["closed", "weak", "fair", "strong"];

function say(text) { $("status").textContent = text; }

function drawGrid(reply) {
  const grid = $("grid");
  grid.replaceChildren();
  const head = grid.createTHead().insertRow();
  head.appendChild(document.createElement("th")).textContent = "UTC";
  for (let h = 0; h < 24; h++) head.appendChild(document.createElement("th")).textContent = String(h).padStart(2, "0");
  const body = grid.createTBody();
  const hour = Number($("utc").value);
  for (const band of reply.bands) {
    const row = body.insertRow();
    row.appendChild(document.createElement("th")).textContent = band.band;
    band.reliability.forEach((percent, h) => {
      const cell = row.insertCell();
      const kind = Math.max(0, CLASSES.indexOf(band.class[h]));
      cell.className = "cell r" + kind + (h === hour ? " now" : "");
      cell.textContent = String(percent);
      cell.title = band.band + " " + band.freq.toFixed(2) + " MHz, " + String(h).padStart(2, "0") + " UTC: " + percent +
        " %, " + CLASSES[kind];
    });
  }
}

function svg(name, attributes, parent) {
  const e = document.createElementNS(SVG, name);
  for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, String(v));
  parent.appendChild(e);
  return e;
}

function drawCurves(reply) {
  const plot = $("muf");
  plot.replaceChildren();
  const left = 40, top = 10, width = 700, height = 210;
  const highest = Math.max(35, ...reply.muf);
  const top_mhz = Math.ceil(highest / 5) * 5;
  const x = (h) => left + (h * width) / 23;
  const y = (mhz) => top + height - (Math.min(mhz, top_mhz) * height) / top_mhz;
  for (let mhz = 0; mhz <= top_mhz; mhz += 5) {
    svg("line", {x1: left, x2: left + width, y1: y(mhz), y2: y(mhz), stroke: "#333"}, plot);
    svg("text", {x: left - 6, y: y(mhz) + 4, fill: "#9aa", "font-size": 11, "text-anchor": "end"}, plot).textContent = mhz;
  }
  for (let h = 0; h < 24; h += 3)
    svg("text", {x: x(h), y: top + height + 16, fill: "#9aa", "font-size": 11, "text-anchor": "middle"}, plot).textContent =
      String(h).padStart(2, "0");
  const points = (values) => values.map((v, h) => x(h).toFixed(1) + "," + y(v).toFixed(1)).join(" ");
  svg("polyline", {id: "luf-line", points: points(reply.luf), fill: "none", stroke: "#c84", "stroke-width": 2,
                   "stroke-dasharray": "6 4"}, plot);
  svg("polyline", {id: "muf-line", points: points(reply.muf), fill: "none", stroke: "#6cf", "stroke-width": 2.5}, plot);
  svg("text", {x: left + width - 4, y: top + 14, fill: "#6cf", "font-size": 12, "text-anchor": "end"}, plot).textContent =
    "MUF MHz";
  svg("text", {id: "luf-label", x: left + width - 4, y: top + 30, fill: "#c84", "font-size": 12, "text-anchor": "end"},
      plot).textContent = "- - LUF MHz";
}

let pathRequest = 0;
let knownDx = "";  // the DX of the last grid the server answered: the map marks it and its path
async function updatePath() {
  const dx = $("dx").value.trim();
  if (dx === "") {
    if (knownDx !== "") {
      knownDx = "";
      updateMap();
    }
    $("grid").replaceChildren();
    $("muf").replaceChildren();
    $("summary").textContent = "";
    say("Type a DX station: a call sign, a Maidenhead locator or LAT,LON.");
    return;
  }
  const asked = ++pathRequest;
  say("Predicting...");
  try {
    const reply = await fetch("/api/v1/grid?" + query(["dx", "month", "ssn", "power", "mode", "path"]));
    const data = await reply.json();
    if (asked !== pathRequest) return;  // a newer request is under way
    if (!reply.ok) {
      say(data.error || ("HTTP " + reply.status));
      if (knownDx !== "") {
        knownDx = "";
        updateMap();
      }
      return;
    }
    const i = data.inputs;
    $("summary").textContent = "- " + i.dx.text + " (" + i.dx.name + "), " + Math.round(data.range_km) + " km at " +
      data.azimuth_deg.toFixed(0) + " deg, " + i.mode + ", " + i.power_w + " W, SSN " + i.ssn +
      (i.ssnSource === "SKYHOP.DEF" ? " (SKYHOP.DEF)" :
       i.ssnSource === "table" ? " (SUNSPOT.TBL " + i.ssnMonth + ", " + i.ssnKind + ")" : "");
    drawGrid(data);
    drawCurves(data);
    say("");
    if (knownDx !== dx) {
      knownDx = dx;
      updateMap();
    }
  } catch (e) {
    if (asked === pathRequest) say("No reply from the server: " + e);
  }
}

// The map's colours as the server draws them (filled in when the page is served).
const MAP_LEGEND = @MAP_LEGEND@;

function drawMapLegend() {
  const legend = $("map-legend");
  legend.replaceChildren();
  const byBand = $("band").value !== "";
  legend.appendChild(document.createElement("b")).textContent = byBand ?
    $("band").value + " by the reliability for " + $("mode").value + ":" : "MUF, MHz:";
  for (const entry of byBand ? MAP_LEGEND.classes : MAP_LEGEND.muf) {
    const swatch = legend.appendChild(document.createElement("span"));
    swatch.style.background = entry.rgb;
    swatch.style.color = entry.ink;
    swatch.textContent = entry.name + " " + entry.span;
  }
}

function updateMap() {
  // With the mode, the map classes its band by the reliability for it, as the grid does.
  const q = query(["month", "ssn", "power", "mode", "path", "utc", "band"]);
  if (knownDx !== "") q.set("dx", knownDx);
  $("map").src = "/api/v1/coverage.png?" + q;
  drawMapLegend();
}

let typing = 0;
$("dx").addEventListener("input", () => { clearTimeout(typing); typing = setTimeout(updatePath, 400); });
$("dx").addEventListener("change", updatePath);
for (const id of ["mode", "power", "month", "ssn", "path"]) $(id).addEventListener("change", updatePath);
for (const id of ["mode", "power", "month", "ssn", "path", "utc", "band"]) $(id).addEventListener("change", updateMap);
$("utc").addEventListener("change", updatePath);
$("map").addEventListener("error", () => say("The coverage map could not be made (see /api/v1/coverage.png)."));

fetch("/api/health").then((r) => r.json()).then((health) => {
  $("model").textContent = health.model;
  $("power").placeholder = health.data.txPower + " (SKYHOP.DEF)";
  health.data.bandNames.forEach((name) => $("band").add(new Option(name, name)));
}).catch(() => {}).finally(updateMap);
updatePath();
</script>
</body>
</html>
)PAGE";

// The program's icon, the same picture as share/skyhop.svg.
constexpr const char* ICON = R"ICON(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
  <rect width="64" height="64" rx="8" fill="#000000"/>
  <circle cx="32" cy="34" r="22" fill="#0000aa" stroke="#ffff55" stroke-width="2"/>
  <path d="M14 40 Q32 4 50 40" fill="none" stroke="#ff5555" stroke-width="3"/>
  <circle cx="14" cy="40" r="3" fill="#55ff55"/>
  <circle cx="50" cy="40" r="3" fill="#55ffff"/>
  <path d="M10 34 H54 M32 12 V56" stroke="#aa5500" stroke-width="1"/>
</svg>
)ICON";

std::string css_colour(const std::array<std::uint8_t, 3>& rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    return text;
}

// One legend entry: its colour, the text's colour that shows on it, its name and its span.
std::string js_entry(const std::array<std::uint8_t, 3>& rgb, const std::string& name, const std::string& span) {
    const int light = 299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2];  // 0 .. 255 000
    return "{rgb: \"" + css_colour(rgb) + "\", ink: \"" + (light > 128000 ? "#000" : "#fff") + "\", name: \"" + name +
           "\", span: \"" + span + "\"}";
}

std::string mhz(real value) {
    char text[16];
    std::snprintf(text, sizeof text, value < 10 ? "%.1f" : "%.2f", static_cast<double>(value));
    std::string t = text;
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
    return t;
}

// The map's legend for the page: the MUF steps and the four classes by the reliability, in the
// coverage picture's own colours and words.
std::string map_legend() {
    std::string muf;
    for (int k = 0; k < MUF_STEP_COUNT; ++k) {
        const std::string span = k == 0                    ? "below 3.5"
                                 : k == MUF_STEP_COUNT - 1 ? "above 50"
                                                           : mhz(MUF_STEP_EDGES[k - 1]) + "-" + mhz(MUF_STEP_EDGES[k]);
        const std::string name = k == 0 || k == MUF_STEP_COUNT - 1 ? "" : MUF_STEP_LABELS[k];
        muf += (k ? ", " : "") + js_entry(muf_step_rgb(k), name, span);
    }
    ClassRule rule;
    rule.by_reliability = true;
    const ClassLegend legend = class_legend(rule);
    std::string classes;
    for (int c = 0; c < 4; ++c)
        classes += (c ? ", " : "") + js_entry(signal_class_rgb(static_cast<SignalClass>(c)),
                                              signal_class_name(static_cast<SignalClass>(c)),
                                              legend.spans[static_cast<std::size_t>(c)]);
    return "{muf: [" + muf + "], classes: [" + classes + "]}";
}

}  // namespace

std::string page_html() {
    std::string page = PAGE;
    const std::string mark = "@MAP_LEGEND@";
    page.replace(page.find(mark), mark.size(), map_legend());
    return page;
}

std::optional<Response> page_route(const Service& service, const Request& request) {
    if (request.path == "/favicon.svg" || request.path == "/favicon.ico") {
        Response icon;
        icon.content_type = "image/svg+xml";
        icon.body = ICON;
        return icon;
    }
    if (request.path != "/" && request.path != "/index.html") return std::nullopt;
    Response response;
    response.content_type = "text/html; charset=utf-8";
    response.body = service.page;
    return response;
}

}  // namespace serve
