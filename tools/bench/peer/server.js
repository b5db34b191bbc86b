// The comparison peer of the service benchmark: Express and better-sqlite3 answering
// GET /api/v1/services?city_id=N[&category=C] from a copy of nestara-server's database, with the
// same token check (SHA-256 of the bearer token looked up in sessions). Only what the benchmark
// calls; not a second implementation of the service.
'use strict';

const crypto = require('crypto');
const express = require('express');
const Database = require('better-sqlite3');

const [dbPath, portText = '8790'] = process.argv.slice(2);
if (!dbPath) {
  console.error('usage: node server.js DATABASE-COPY [PORT]');
  process.exit(2);
}

const db = new Database(dbPath, { readonly: true, fileMustExist: true });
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

const app = express();
app.disable('x-powered-by');
app.disable('etag');

app.get('/api/v1/services', (req, res) => {
  const header = req.get('authorization') || '';
  const token = header.toLowerCase().startsWith('bearer ') ? header.slice(7).trim() : '';
  const hash = crypto.createHash('sha256').update(token).digest('hex');
  if (!token || !sessionUser.get(hash)) {
    res.status(401).json({ detail: 'لطفاً دوباره وارد شوید.' });
    return;
  }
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
