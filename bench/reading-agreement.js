#!/usr/bin/env node
// Not a time: how the reader's readings (tavrel --read FILE --json) agree
// with pinyin-pro's on the same text, character by character, with its
// tone change of 一 and 不 off and neutral-tone-only differences ignored;
// the disagreements on polyphonic characters counted; and, given the JSON
// of an earlier build, every reading that changed, with its context.
//
// Usage: node bench/reading-agreement.js NODE_MODULES TEXT JSON [EARLIER_JSON]
//   NODE_MODULES: a folder outside the repository where pinyin-pro is
//   installed (npm install pinyin-pro). Writes the disagreements to
//   JSON.disagreements.txt and the changes to JSON.changes.txt.
'use strict';
const fs = require('fs');
const path = require('path');

const [modules, text, json, earlier] = process.argv.slice(2);
if (!json) {
  console.error('usage: node bench/reading-agreement.js NODE_MODULES TEXT JSON [EARLIER_JSON]');
  process.exit(2);
}
const {pinyin} = require(path.resolve(modules, 'pinyin-pro'));
const cps = Array.from(fs.readFileSync(text, 'utf8'));
const isHan = c => c >= '\u4e00' && c <= '\u9fa5';
const POLY = Array.from('地得了行只还长着数为重应的处好都将要干差便看');

// The reader's syllable for each hanzi of a word read one syllable a character.
function ours(file) {
  const out = new Map();
  for (const s of JSON.parse(fs.readFileSync(file, 'utf8'))) {
    const t = Array.from(s.text), syl = s.pinyin ? s.pinyin.split(' ') : [];
    if (t.every(isHan) && syl.length === t.length)
      t.forEach((c, i) => out.set(s.start + i, syl[i]));
  }
  return out;
}

// pinyin-pro's, line by line (its phrases see their context).
const theirs = new Map();
let at = 0;
for (const line of cps.join('').split('\n')) {
  if (/[\u4e00-\u9fa5]/.test(line)) {
    let k = at;
    for (const x of pinyin(line, {type: 'all', toneType: 'num', toneSandhi: false})) {
      if (x.isZh && Array.from(x.origin).length === 1) theirs.set(k, x.pinyin);
      k += Array.from(x.origin).length;
    }
  }
  at += Array.from(line).length + 1;
}

const norm = p => p.toLowerCase().replace(/ü/g, 'v').replace(/0$/, '5');
const same = (a, b) => a === b || ((a.endsWith('5') || b.endsWith('5')) && a.slice(0, -1) === b.slice(0, -1));
const context = i => `${cps.slice(Math.max(0, i - 8), i).join('')}[${cps[i]}]${cps.slice(i + 1, i + 9).join('')}`.replace(/\n/g, '⏎');

const now = ours(json);
let compared = 0, agreed = 0;
const poly = {}, lines = [];
for (const [i, p] of now) {
  if (!theirs.has(i)) continue;
  ++compared;
  const q = norm(theirs.get(i));
  if (same(p, q)) { ++agreed; continue; }
  if (POLY.includes(cps[i])) poly[cps[i]] = (poly[cps[i]] || 0) + 1;
  lines.push(`${cps[i]}\tours ${p}\tpinyin-pro ${q}\t${context(i)}`);
}
fs.writeFileSync(json + '.disagreements.txt', lines.join('\n') + '\n');
const polyTotal = Object.values(poly).reduce((a, b) => a + b, 0);
console.log(`hanzi compared ${compared}, agreeing ${agreed} (${(100 * agreed / compared).toFixed(2)} %)`);
console.log(`disagreements on polyphonic characters ${polyTotal}: ` +
            Object.entries(poly).sort((a, b) => b[1] - a[1]).map(([c, n]) => c + n).join(' '));

if (earlier) {
  const before = ours(earlier), counts = {}, changes = [];
  for (const [i, p] of now) {
    const q = before.get(i);
    if (q === undefined || q === p) continue;
    const pp = theirs.has(i) ? norm(theirs.get(i)) : '';
    const key = `${cps[i]} ${q}->${p}`;
    counts[key] = counts[key] || {changed: 0, pinyinProNew: 0, pinyinProOld: 0};
    ++counts[key].changed;
    if (same(p, pp)) ++counts[key].pinyinProNew;
    else if (same(q, pp)) ++counts[key].pinyinProOld;
    changes.push(`${key}\t${context(i)}`);
  }
  fs.writeFileSync(json + '.changes.txt', changes.join('\n') + '\n');
  console.log('readings changed (pinyin-pro siding with the new / the old reading):');
  for (const [k, v] of Object.entries(counts).sort((a, b) => b[1].changed - a[1].changed))
    console.log(`  ${k}: ${v.changed} (${v.pinyinProNew} / ${v.pinyinProOld})`);
}
