#!/usr/bin/env python3
"""Writes an HSDS 3.0 package of N services, each at its own location in one of Nestara's cities,
with a taxonomy of its own and the mapping file that places its terms, for the import benchmark.

    make_package.py N FOLDER DATAPACKAGE_JSON
"""
import csv
import os
import random
import shutil
import sys
import uuid

SPACE = uuid.UUID("1b4e28ba-2fa1-11d2-883f-0016d3cca427")
CITIES = [("Tehran", 35.6892, 51.3890), ("مشهد", 36.2605, 59.6168), ("Isfahan", 32.6546, 51.6680),
          ("شیراز", 29.5918, 52.5837), ("Tabriz", 38.0800, 46.2919), ("Karaj", 35.8400, 50.9391)]
TERMS = [("BD-1800", "health"), ("BH-1800", "counseling"), ("LF-4900", "kindergarten"), ("PH-6000", "municipal"),
         ("NL-1000", "bank"), ("PL-7000", "recreation"), ("HL-8000", "education"), ("LV-1600", "fertility")]


def uid(*parts):
    return str(uuid.uuid5(SPACE, " ".join(map(str, parts))))


def table(folder, name, header, rows):
    with open(os.path.join(folder, name), "w", encoding="utf-8", newline="") as f:
        writer = csv.writer(f)
        writer.writerow(header)
        writer.writerows(rows)


def main():
    count, folder, definition = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    os.makedirs(folder, exist_ok=True)
    shutil.copy(definition, os.path.join(folder, "datapackage.json"))
    scatter = random.Random(7)
    taxonomy = uid("taxonomy")
    table(folder, "taxonomy_terms.csv", ["id", "code", "name", "description", "taxonomy_id"],
          [[uid("term", code), code, code, "a term of the benchmark", taxonomy] for code, _ in TERMS])
    services, locations, at_locations, addresses, phones, attributes, organizations = [], [], [], [], [], [], []
    for i in range(count):
        city, lat, lng = CITIES[i % len(CITIES)]
        organization, service, location, at_location = (uid(kind, i) for kind in ("o", "s", "l", "a"))
        organizations.append([organization, f"سازمان {i}", "سازمانی برای سنجش، با نشانی و تلفن"])
        services.append([service, organization, f"خدمت شماره {i}", "شرح خدمتی که برای سنجش ساخته شده است، با چند واژه",
                         "active"])
        locations.append([location, "physical", lat + (scatter.random() - 0.5) * 0.1,
                          lng + (scatter.random() - 0.5) * 0.1])
        at_locations.append([at_location, service, location])
        addresses.append([uid("ad", i), location, f"خیابان {i % 97}، پلاک {i % 300}", city, "استان", "12345", "IR",
                          "physical"])
        phones.append([uid("p", i), at_location, f"021-{30000000 + i}"])
        attributes.append([uid("at", i), service, uid("term", TERMS[i % len(TERMS)][0]), "service"])
    table(folder, "organizations.csv", ["id", "name", "description"], organizations)
    table(folder, "services.csv", ["id", "organization_id", "name", "description", "status"], services)
    table(folder, "locations.csv", ["id", "location_type", "latitude", "longitude"], locations)
    table(folder, "service_at_location.csv", ["id", "service_id", "location_id"], at_locations)
    table(folder, "addresses.csv", ["id", "location_id", "address_1", "city", "state_province", "postal_code",
                                    "country", "address_type"], addresses)
    table(folder, "phones.csv", ["id", "service_at_location_id", "number"], phones)
    table(folder, "attributes.csv", ["id", "link_id", "taxonomy_term_id", "link_entity"], attributes)
    with open(os.path.join(folder, "mapping.map"), "w", encoding="utf-8") as f:
        f.writelines(f"term {code} = {category}\n" for code, category in TERMS)


main()
