"""Fails on an include that runs up the layers, and on a widget header below
the windows. Layers, lowest first: platform, common, storage, game and
history side by side (neither includes the other), ui, app;
platform/widgets is the one part of platform that may use widgets."""

import pathlib
import re
import sys

LAYERS = ["platform", "common", "storage", "game", "history", "ui", "app"]
SIDE_BY_SIDE = {"game", "history"}
# Folders whose code may include widget headers.
WIDGET_FOLDERS = ("ui", "app", "platform/widgets")
# Qt modules whose headers are widgets.
WIDGET_MODULES = ("QtWidgets", "QtCharts", "QtOpenGLWidgets", "QtPrintSupport")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def qt_widget_classes():
    """Class headers of the widget modules, as the installed Qt lists them."""
    names = set()
    for root in ("/usr/include/x86_64-linux-gnu/qt6", "/usr/include/qt6", "/usr/include/aarch64-linux-gnu/qt6"):
        for module in WIDGET_MODULES:
            folder = pathlib.Path(root) / module
            if folder.is_dir():
                names.update(p.name for p in folder.iterdir() if p.name.startswith("Q") and "." not in p.name)
    return names


def owner(path):
    """The folder that owns a source path relative to the root: a layer, or
    platform/widgets."""
    parts = path.parts
    if len(parts) > 1 and parts[0] == "platform" and parts[1] == "widgets":
        return "platform/widgets"
    return parts[0]


def rank(folder):
    folder = {"platform/widgets": "platform", "history": "game"}.get(folder, folder)
    return LAYERS.index(folder)


def main(root):
    root = pathlib.Path(root)
    widget_classes = qt_widget_classes()
    if not widget_classes:
        print("no Qt widget headers found to check against")
        return 1
    faults = []
    for layer in LAYERS:
        for path in sorted((root / layer).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            relative = path.relative_to(root)
            here = owner(relative)
            for bracket, name in INCLUDE.findall(path.read_text(encoding="utf-8")):
                if bracket == '"':
                    target = pathlib.Path(name)
                    if target.parts[0] not in LAYERS:
                        continue
                    there = owner(target)
                    if rank(there) > rank(here) or (there != here and {there, here} == SIDE_BY_SIDE):
                        faults.append(f"{relative}: includes {name} from a higher layer")
                    elif there == "platform/widgets" and here not in WIDGET_FOLDERS:
                        faults.append(f"{relative}: includes the widget header {name}")
                else:
                    module = name.split("/")[0]
                    base = name.split("/")[-1]
                    if (module in WIDGET_MODULES or base in widget_classes) and here not in WIDGET_FOLDERS:
                        faults.append(f"{relative}: includes the widget header <{name}>")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} layering faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
