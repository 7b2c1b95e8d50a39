"""Writes the site's service worker: the worker's code with, above it, the
build's version and each file of the site with the SHA-256 of its bytes.
The version is made from the files' names and contents, so a build that
changes any file is a new version and one that changes none is the same.

    offline.py SITE_DIR WORKER_SOURCE
"""

import hashlib
import json
import os
import sys

WORKER = "worker.js"


def build_files(site):
    """Every file of the site but the worker, by its path from the site's root."""
    files = {}
    for folder, _, names in os.walk(site):
        for name in names:
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, site).replace(os.sep, "/")
            if relative == WORKER:
                continue
            with open(path, "rb") as f:
                files[relative] = hashlib.sha256(f.read()).hexdigest()
    return dict(sorted(files.items()))


def worker_text(site, source):
    files = build_files(site)
    listing = "".join(f"{name}\0{sha256}\n" for name, sha256 in files.items())
    version = hashlib.sha256(listing.encode()).hexdigest()[:16]
    with open(source, encoding="utf-8") as f:
        code = f.read()
    build = json.dumps({"version": version, "files": files}, indent=1)
    return f"const BUILD = {build};\n\n{code}"


def main():
    site, source = sys.argv[1:3]
    text = worker_text(site, source)
    target = os.path.join(site, WORKER)
    # Left alone when nothing changed, so that its time stays the build's.
    if os.path.exists(target):
        with open(target, encoding="utf-8") as f:
            if f.read() == text:
                return
    with open(target, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
