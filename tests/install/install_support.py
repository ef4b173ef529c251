"""What the install and package tests share: a fresh install of the build
folder into a temporary prefix, and the names it must hold."""

import contextlib
import os
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

import harness  # noqa: E402
from harness import check  # noqa: E402

APP_ID = "org.tirzelya.Tirzelya"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

# Everything an install puts under its prefix, the programs in bin/ aside.
DATA_FILES = {
    f"share/applications/{APP_ID}.desktop",
    f"share/metainfo/{APP_ID}.metainfo.xml",
    f"share/icons/hicolor/scalable/apps/{APP_ID}.svg",
    "share/man/man6/tirzelya.6.gz",
    "share/man/ru/man6/tirzelya.6.gz",
    "share/man/man6/tirzelya-stats.6.gz",
    "share/man/ru/man6/tirzelya-stats.6.gz",
    "share/doc/tirzelya/copyright",
    "share/doc/tirzelya/changelog.Debian.gz",
} | {f"share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png" for n in ICON_SIZES}


def run_command(args, **kwargs):
    """Runs a command, failing the test with its output when it fails."""
    result = subprocess.run(args, capture_output=True, text=True, **kwargs)
    check(result.returncode == 0,
          f"{' '.join(args)} ended with {result.returncode}:\n{result.stdout}{result.stderr}")
    return result


@contextlib.contextmanager
def install_manifest_kept(build_dir):
    """Every install, cpack's too, rewrites the build folder's list of
    installed files, which a developer's own install may need for its
    uninstall: it is put back as it was."""
    manifest = os.path.join(build_dir, "install_manifest.txt")
    try:
        with open(manifest, "rb") as f:
            saved = f.read()
    except FileNotFoundError:
        saved = None
    try:
        yield
    finally:
        if saved is None:
            if os.path.exists(manifest):
                os.remove(manifest)
        else:
            with open(manifest, "wb") as f:
                f.write(saved)


def install(build_dir, prefix):
    with install_manifest_kept(build_dir):
        run_command(["cmake", "--install", build_dir, "--prefix", prefix])


def files_under(root):
    """Paths of every file and link under root, relative to it."""
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def license_text(source_dir):
    """The LICENSE's grant and disclaimer, as words, to find in other files."""
    with open(os.path.join(source_dir, "LICENSE"), encoding="utf-8") as f:
        text = f.read()
    return " ".join(text[text.index("Permission is hereby granted"):].split())


def run(test):
    """Runs test(*arguments) and turns a failure into exit status 1."""
    harness.run(test, sys.argv[1:])


def temporary_folder(prefix):
    return tempfile.TemporaryDirectory(prefix=prefix)
