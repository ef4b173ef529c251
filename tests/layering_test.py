"""Fails on an include that runs up the layers or across to a sibling, and on
a widget header below the windows. A folder includes from itself and from
the tiers below it; the build gives each library only the include folders of
what it links, and this is the second guard. A layer folder that does not
exist is left out."""

import pathlib
import re
import sys

# Lowest first. Folders in one tier include neither each other.
TIERS = [["platform"], ["storage"], ["game", "history"], ["ui"], ["app"]]
LAYERS = [folder for tier in TIERS for folder in tier]
# Folders whose code may include widget headers; platform/widgets while it exists.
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


def tier(folder):
    layer = "platform" if folder == "platform/widgets" else folder
    return next(number for number, members in enumerate(TIERS) if layer in members)


def include_fault(here, there):
    """Why a file of folder `here` may not include from folder `there`, or None."""
    if tier(there) > tier(here):
        return "a higher layer"
    if tier(there) == tier(here) and there.split("/")[0] != here.split("/")[0]:
        return "a layer beside it"
    if there == "platform/widgets" and here not in WIDGET_FOLDERS:
        return "the widgets below the windows"
    return None


def main(root):
    root = pathlib.Path(root)
    widget_classes = qt_widget_classes()
    if not widget_classes:
        print("no Qt widget headers found to check against")
        return 1
    faults = []
    for layer in LAYERS:
        if not (root / layer).is_dir():
            continue
        for path in sorted((root / layer).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            relative = path.relative_to(root)
            here = owner(relative)
            text = path.read_text(encoding="utf-8")
            for match in INCLUDE.finditer(text):
                bracket, name = match.groups()
                line = text.count("\n", 0, match.start(2)) + 1
                if bracket == '"':
                    target = pathlib.Path(name)
                    if target.parts[0] not in LAYERS:
                        continue
                    why = include_fault(here, owner(target))
                    if why:
                        faults.append(f"{relative}:{line}: includes {name} from {why}")
                else:
                    module = name.split("/")[0]
                    base = name.split("/")[-1]
                    if (module in WIDGET_MODULES or base in widget_classes) and here not in WIDGET_FOLDERS:
                        faults.append(f"{relative}:{line}: includes the widget header <{name}>")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} layering faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
