#!/usr/bin/env python3
"""Adds N service centres in a city no benchmark request asks for, to a stopped database copy."""
import sqlite3
import sys

path, count = sys.argv[1], int(sys.argv[2])
db = sqlite3.connect(path)
city = db.execute("SELECT MAX(id) FROM cities").fetchone()[0]
start = db.execute("SELECT MAX(id) FROM centers").fetchone()[0] + 1
db.executemany(
    "INSERT INTO centers VALUES (?, ?, 'health', 'مرکز نمونه', 'نشانی', '021', 35.7, 51.4, '', 2, 4.0, 1)",
    ((start + i, city) for i in range(count)))
db.commit()
db.close()
