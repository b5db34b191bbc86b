#!/usr/bin/env python3
"""The directory as other directories see it: the HSDS API's replies against the standard's JSON
Schemas and API profile, and an exported package against the standard's datapackage.json, read
here independently of the service's own check. Starts the real nestara-server on a throwaway
database with the standard's example package imported beside the shipped centres."""

import argparse
import csv
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.request

import jsonschema

ARGS = None
UUID = re.compile(r"^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$")
DATE = re.compile(r"^\d{4}-\d{2}-\d{2}$")


def run(*arguments):
    return subprocess.run([ARGS.server, *arguments], capture_output=True, text=True, timeout=60, check=False)


class Server:
    def __init__(self, database):
        self.process = subprocess.Popen([ARGS.server, "--db", database, "--listen", "127.0.0.1:0",
                                         "--sign-in-code", "off"], stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        match = re.search(r":(\d+)/api/v1", line)
        if not match:
            self.process.kill()
            raise RuntimeError("the server did not start: " + line)
        self.port = int(match.group(1))

    def get(self, target):
        with urllib.request.urlopen(f"http://127.0.0.1:{self.port}{target}", timeout=10) as reply:
            return reply.status, json.loads(reply.read().decode("utf-8"))

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=20)


class HsdsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp()
        cls.database = os.path.join(cls.work, "nestara.db")
        cls.server = Server(cls.database)
        package = os.path.join(cls.work, "example")
        shutil.copytree(ARGS.example, package)
        shutil.copy(ARGS.definition, os.path.join(package, "datapackage.json"))
        imported = run("directory", "import", package, "--mapping", ARGS.mapping, "--db", cls.database)
        assert imported.returncode == 0, imported.stderr
        with open(os.path.join(ARGS.schemas, "service.compiled.json"), encoding="utf-8") as f:
            cls.service_schema = json.load(f)
        with open(ARGS.profile, encoding="utf-8") as f:
            cls.profile = json.load(f)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        shutil.rmtree(cls.work)

    def validate(self, instance, schema):
        jsonschema.Draft202012Validator(schema, format_checker=jsonschema.FormatChecker()).validate(instance)

    def page_schema(self):
        return self.profile["components"]["schemas"]["Page"]

    def test_root_answers_as_the_profile_says(self):
        status, root = self.server.get("/hsds/")
        self.assertEqual(status, 200)
        schema = self.profile["paths"]["/"]["get"]["responses"]["200"]["content"]["application/json"]["schema"]
        self.validate(root, schema)
        self.assertEqual(root["version"], "3.0.0")
        # The profile it names is the service's own copy, unchanged.
        status, served = self.server.get(root["openapi_url"])
        self.assertEqual(status, 200)
        self.assertEqual(served, self.profile)

    def test_every_page_and_service_validate(self):
        page_number, seen = 1, 0
        while True:
            status, page = self.server.get(f"/hsds/services?per_page=25&page={page_number}")
            self.assertEqual(status, 200)
            self.validate(page, self.page_schema())
            for key in ("total_items", "total_pages", "page_number", "size", "contents"):
                self.assertIn(key, page)
            for service in page["contents"]:
                self.validate(service, self.service_schema)
            seen += page["size"]
            if page["last_page"]:
                break
            page_number += 1
        self.assertEqual(seen, 97)
        self.assertEqual(page["total_pages"], 4)

    def test_one_service_validates_with_its_location(self):
        _, page = self.server.get("/hsds/services?search=community%20counselling")
        self.assertEqual(page["total_items"], 1)
        status, service = self.server.get("/hsds/services/" + page["contents"][0]["id"])
        self.assertEqual(status, 200)
        self.validate(service, self.service_schema)
        self.assertEqual(service["name"], "Community Counselling")
        location = service["service_at_locations"][0]["location"]
        self.assertEqual(location["addresses"][0]["address_1"], "1-30 Main Street، MyVillage")

    def test_export_validates_against_the_definition(self):
        folder = os.path.join(self.work, "export")
        exported = run("directory", "export", folder, "--db", self.database)
        self.assertEqual(exported.returncode, 0, exported.stderr)
        with open(ARGS.definition, encoding="utf-8") as f:
            definition = json.load(f)
        with open(os.path.join(folder, "datapackage.json"), encoding="utf-8") as f:
            self.assertEqual(json.load(f)["version"], "3.0.0")
        problems = check_package(folder, definition)
        self.assertEqual(problems, [])
        with open(os.path.join(folder, "service_at_location.csv"), encoding="utf-8", newline="") as f:
            self.assertEqual(len(list(csv.DictReader(f))), 97)


def value_problem(field, value):
    kind, form = field["type"], field.get("format")
    allowed = field.get("constraints", {}).get("enum")
    if allowed and value not in allowed:
        return "not in the enumeration"
    if kind == "number":
        try:
            float(value)
        except ValueError:
            return "not a number"
    if kind == "date" and not DATE.match(value):
        return "not a date"
    if form == "uuid" and not UUID.match(value):
        return "not a UUID"
    return None


def check_package(folder, definition):
    """Types, required values, enumerations, unique ids and foreign keys of the files present."""
    problems, ids, rows = [], {}, {}
    for resource in definition["resources"]:
        path = os.path.join(folder, resource["path"])
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8", newline="") as f:
            reader = csv.DictReader(f)
            fields = {field["name"]: field for field in resource["schema"]["fields"]}
            problems += [f"{resource['path']}: {name} is no field" for name in reader.fieldnames if name not in fields]
            rows[resource["name"]] = list(reader)
        for number, row in enumerate(rows[resource["name"]], start=2):
            for name, field in fields.items():
                value = row.get(name) or ""
                required = field.get("constraints", {}).get("required")
                if not value:
                    if required:
                        problems.append(f"{resource['path']}:{number}: {name} is required")
                    continue
                problem = value_problem(field, value)
                if problem:
                    problems.append(f"{resource['path']}:{number}: {name} {problem}")
        found = [row["id"] for row in rows[resource["name"]]]
        if len(found) != len(set(found)):
            problems.append(f"{resource['path']}: ids repeat")
        ids[resource["name"]] = set(found)
    for resource in definition["resources"]:
        for key in resource["schema"].get("foreignKeys", []):
            target = key["reference"]["resource"]
            for row in rows.get(resource["name"], []):
                value = row.get(key["fields"])
                if value and target in ids and value not in ids[target]:
                    problems.append(f"{resource['path']}: {key['fields']} {value} leads nowhere")
    return problems


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for option in ("server", "schemas", "definition", "profile", "example", "mapping"):
        parser.add_argument("--" + option, required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
