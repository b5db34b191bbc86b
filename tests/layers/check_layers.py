#!/usr/bin/env python3
"""Fails when an include runs against the layers: platform knows nothing of the application, the
application's core knows neither its shared blocks nor its features, the shared blocks know no
feature, a feature reaches another feature only through its data, and the service stands apart.

Usage: check_layers.py SOURCE_ROOT
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
PROJECT_FOLDERS = ("platform/", "app/", "host/", "server/", "tools/", "tests/")


def allowed(area, feature):
    """The project folders a file of `area` may include from (its own feature's folder aside)."""
    common = ("platform/",)
    table = {
        "platform": common,
        "app/core": common + ("app/core/", "app/resources/"),
        "app/shared": common + ("app/core/", "app/shared/", "app/resources/"),
        "app/features": common + ("app/core/", "app/shared/", "app/resources/", f"app/features/{feature}/"),
        "server": ("server/",),
    }
    return table[area]


def area_of(path):
    """(area, feature) of a source path relative to the root, or None for the layers above."""
    for area in ("platform", "app/core", "app/shared", "server"):
        if path.startswith(area + "/"):
            return area, None
    match = re.match(r"app/features/([^/]+)/", path)
    if match:
        return "app/features", match.group(1)
    return None


def violations(root):
    for top in ("platform", "app", "server"):
        for directory, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(directory, name), root)
                place = area_of(path)
                if place is None:
                    continue
                area, feature = place
                permitted = allowed(area, feature)
                with open(os.path.join(root, path), encoding="utf-8") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match or not match.group(1).startswith(PROJECT_FOLDERS):
                            continue
                        target = match.group(1)
                        # Another feature's providers and repositories, never its screens.
                        if area == "app/features" and re.match(r"app/features/[^/]+/data/", target):
                            continue
                        if not target.startswith(permitted):
                            yield f"{path}:{number}: includes {target}; {area} may include only {', '.join(permitted)}"


def main():
    found = list(violations(os.path.abspath(sys.argv[1])))
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) against the layers")
        return 1
    print("every include follows the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
