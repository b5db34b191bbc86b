#!/usr/bin/env python3
"""Adds N rows each of service centres, approved stories and market listings that no benchmark
request asks for (the last city, a topic of their own) to a stopped SQLite database, or, given a
postgresql:// address, to a PostgreSQL database (through psql)."""
import sqlite3
import subprocess
import sys

target, count = sys.argv[1], int(sys.argv[2])

POSTGRES = """
INSERT INTO centers
  SELECT (SELECT MAX(id) FROM centers) + g, (SELECT MAX(id) FROM cities), 'health', 'مرکز نمونه', 'نشانی',
         '021', 35.7, 51.4, '', 2, 4.0, 1 FROM generate_series(1, :n) g;
INSERT INTO stories (author_alias, topic, title, body, children_count, status)
  SELECT 'نمونه', 'bench', 'داستان نمونه', 'متن', 1, 'approved' FROM generate_series(1, :n);
INSERT INTO market_items (city_id, title, description, category, condition, mode, price, contact)
  SELECT (SELECT MAX(id) FROM cities), 'آگهی نمونه', '', 'toys', 'good', 'sell', 1000, '0912'
  FROM generate_series(1, :n);
ANALYZE;
"""

if target.startswith("postgres"):
    subprocess.run(["psql", "-q", "-v", "ON_ERROR_STOP=1", "-v", f"n={count}", target], input=POSTGRES,
                   text=True, check=True)
    sys.exit(0)

db = sqlite3.connect(target)
city = db.execute("SELECT MAX(id) FROM cities").fetchone()[0]
start = db.execute("SELECT MAX(id) FROM centers").fetchone()[0] + 1
db.executemany(
    "INSERT INTO centers VALUES (?, ?, 'health', 'مرکز نمونه', 'نشانی', '021', 35.7, 51.4, '', 2, 4.0, 1)",
    ((start + i, city) for i in range(count)))
db.executemany(
    "INSERT INTO stories (author_alias, topic, title, body, children_count, status) "
    "VALUES ('نمونه', 'bench', 'داستان نمونه', 'متن', 1, 'approved')", ((),) * count)
db.executemany(
    "INSERT INTO market_items (city_id, title, description, category, condition, mode, price, contact) "
    "VALUES (?, 'آگهی نمونه', '', 'toys', 'good', 'sell', 1000, '0912')", ((city,) for _ in range(count)))
db.commit()
db.execute("ANALYZE")
db.close()
