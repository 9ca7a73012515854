"""Fetching and checking the generator's pinned sources: every file is
checked against a known sha256, so that a rebuild gives the same bytes or
fails loudly."""

import hashlib
import os
import shutil
import subprocess
import sys


def sha256_file(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def npm_package(pkg, tgz_name, want, cache, error):
    """The path of the npm package tarball `tgz_name` (of `pkg`, e.g.
    "name@1.2.3") in `cache`, packed with npm when it is not there yet and
    checked against the sha256 `want`; raises `error` (an exception class)
    on failure."""
    tgz = os.path.join(cache, tgz_name)
    if not os.path.exists(tgz):
        if not shutil.which("npm"):
            raise error(f"{tgz} is missing and npm is not installed")
        os.makedirs(cache, exist_ok=True)
        print(f"fetching {pkg} into {cache}", file=sys.stderr)
        r = subprocess.run(["npm", "pack", pkg, "--pack-destination", cache],
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if r.returncode != 0 or not os.path.exists(tgz):
            raise error(f"npm pack {pkg} failed:\n{r.stderr.strip()}")
    got = sha256_file(tgz)
    if got != want:
        raise error(f"{tgz} has sha256 {got}, expected {want}; "
                    "delete it to fetch it again")
    return tgz
