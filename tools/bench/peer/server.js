// The comparison peer of the service benchmark: Express and better-sqlite3 answering
// GET /api/v1/services?city_id=N[&category=C] and POST /api/v1/solver/solve from a copy of
// nestara-server's database, with the same token check (SHA-256 of the bearer token looked up in
// sessions). Only what the benchmark calls; not a second implementation of the service: its solve
// does the same kind of database work (the barriers chosen, centres, stories and articles for
// them, the plan stored) without the service's rule set.
'use strict';

const crypto = require('crypto');
const express = require('express');
const Database = require('better-sqlite3');

const [dbPath, portText = '8790'] = process.argv.slice(2);
if (!dbPath) {
  console.error('usage: node server.js DATABASE-COPY [PORT]');
  process.exit(2);
}

const db = new Database(dbPath, { fileMustExist: true });
db.pragma('journal_mode = WAL');
db.pragma('synchronous = NORMAL');
const sessionUser = db.prepare(
  'SELECT u.id FROM sessions s JOIN users u ON u.id = s.user_id WHERE s.token_hash = ?');
const byCity = db.prepare(
  'SELECT id, city_id, category, name, address, phone, lat, lng, description, price_level, rating, verified ' +
  'FROM centers WHERE city_id = ? ORDER BY id');
const byCityAndCategory = db.prepare(
  'SELECT id, city_id, category, name, address, phone, lat, lng, description, price_level, rating, verified ' +
  'FROM centers WHERE city_id = ? AND category = ? ORDER BY id');

const cityById = db.prepare('SELECT lat, lng FROM cities WHERE id = ?');

// The same distance from the city centre, rounding and order as the service.
function distanceKm(lat1, lng1, lat2, lng2) {
  const radians = (degrees) => (degrees * Math.PI) / 180;
  const dLat = radians(lat2 - lat1);
  const dLng = radians(lng2 - lng1);
  const a = Math.sin(dLat / 2) ** 2 + Math.cos(radians(lat1)) * Math.cos(radians(lat2)) * Math.sin(dLng / 2) ** 2;
  return 2 * 6371 * Math.asin(Math.min(1, Math.sqrt(a)));
}

const barrierByKey = db.prepare('SELECT key, title, service_categories, story_topic, learn_section FROM barriers WHERE key = ?');
const centersOfCategory = db.prepare(
  'SELECT id, name, address, phone, rating FROM centers WHERE city_id = ? AND category = ? ORDER BY rating DESC LIMIT 3');
const storiesOfTopic = db.prepare(
  "SELECT id, author_alias, title FROM stories WHERE status = 'approved' AND topic = ? ORDER BY id LIMIT 3");
const articlesOfSection = db.prepare('SELECT id, title, summary FROM articles WHERE section = ? ORDER BY id LIMIT 3');
const familyCity = db.prepare('SELECT city_id FROM families WHERE user_id = ?');
const insertPlan = db.prepare('INSERT INTO plan_requests (user_id, message, barriers, plan) VALUES (?, ?, ?, ?)');

const app = express();
app.disable('x-powered-by');
app.disable('etag');
app.use(express.json({ limit: '64kb' }));

// The signed-in user's id, or none after a 401 reply.
function signedIn(req, res) {
  const header = req.get('authorization') || '';
  const token = header.toLowerCase().startsWith('bearer ') ? header.slice(7).trim() : '';
  const hash = crypto.createHash('sha256').update(token).digest('hex');
  const user = token ? sessionUser.get(hash) : undefined;
  if (!user)
    res.status(401).json({ detail: 'لطفاً دوباره وارد شوید.' });
  return user ? user.id : undefined;
}

app.post('/api/v1/solver/solve', (req, res) => {
  const userId = signedIn(req, res);
  if (userId === undefined)
    return;
  const { message, barriers } = req.body || {};
  if (typeof message !== 'string' || !Array.isArray(barriers)) {
    res.status(422).json({ detail: 'درخواست نامعتبر است.' });
    return;
  }
  const cityId = (familyCity.get(userId) || { city_id: 1 }).city_id || 1;
  const chosen = barriers.map((key) => barrierByKey.get(String(key))).filter(Boolean);
  const plan = {
    barriers: chosen.map(({ key, title }) => ({ key, title })),
    services: chosen.flatMap((b) => JSON.parse(b.service_categories).flatMap((c) => centersOfCategory.all(cityId, c))),
    stories: chosen.flatMap((b) => storiesOfTopic.all(b.story_topic)),
    articles: chosen.flatMap((b) => articlesOfSection.all(b.learn_section)),
  };
  const stored = insertPlan.run(userId, message, JSON.stringify(barriers), JSON.stringify(plan));
  res.json({ request_id: Number(stored.lastInsertRowid), ...plan });
});

app.get('/api/v1/services', (req, res) => {
  if (signedIn(req, res) === undefined)
    return;
  const cityId = Number.parseInt(req.query.city_id, 10);
  const rows = req.query.category ? byCityAndCategory.all(cityId, String(req.query.category))
                                  : byCity.all(cityId);
  const city = cityById.get(cityId);
  const centers = rows.map(({ city_id: _, ...row }) => ({
    ...row,
    verified: row.verified !== 0,
    distance_km: city ? Math.round(distanceKm(city.lat, city.lng, row.lat, row.lng) * 100) / 100 : null,
  }));
  if (city)
    centers.sort((a, b) => a.distance_km - b.distance_km);
  res.json(centers);
});

app.listen(Number(portText), '127.0.0.1', () => console.log(`peer listening on http://127.0.0.1:${portText}`));
