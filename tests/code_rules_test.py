"""Fails on code that speaks another desktop's class library instead of Qt and
C++, and on the habits we keep out: a connect to a lambda without a context
object (Qt 6.4 has no QT_NO_CONTEXTLESS_CONNECT to refuse it), a mutable
variable declared extern in a header, a change of the current folder, and a
file descriptor closed by hand outside the file handle type.
Each fault is listed as file:line. Texts in quotes are the program's own and
are not checked; comments are."""

import pathlib
import re
import sys

# Code, tests, benchmarks and fuzz targets; folders that do not exist are left out.
FOLDERS = ("app", "ui", "game", "history", "storage", "common", "platform", "tests", "bench", "fuzz")
CODE_SUFFIXES = (".h", ".cpp", ".c")
SCRIPT_SUFFIXES = (".py", ".sh")

FOREIGN_TYPES = ("TForm", "TStringList", "TDateTime", "TCanvas", "TColor", "TPaintLabel", "TMaskEdit", "TMemo",
                 "TLabel", "TTimer", "TImage", "EConvertError")
FOREIGN_CALLS = ("StrToInt64", "IntToStr", "Randomize", "ShowModal", "HintHidePause", "GetKeyState", "FileOpen",
                 "FileCreate", "FindFirst", "FindNext", "ChDir")
FOREIGN_NAME = re.compile(r"\b(?:%s|fa[A-Z]\w*|cl[A-Z]\w*|VK_\w+)\b" % "|".join(FOREIGN_TYPES + FOREIGN_CALLS))

CHANGE_FOLDER = re.compile(r"\b(?:f?chdir\s*\(|QDir::setCurrent\b|current_path\s*\(\s*[^)\s])")
CONNECT = re.compile(r"\bconnect\s*\(")
# The program's files close themselves (platform::FileHandle); tests may
# still play another process with plain descriptors.
CLOSE = re.compile(r"(?<![\w:])::close\s*\(")
PROGRAM_FOLDERS = ("app", "ui", "game", "history", "storage", "platform")
FILE_HANDLE_SOURCE = pathlib.PurePath("platform/files.cpp")
EXTERN = re.compile(r"\bextern\b([^;{]*)[;{]")

# A string or character literal, or a comment, in C or C++.
LITERAL_OR_COMMENT = re.compile(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'|//[^\n]*|/\*.*?\*/', re.S)
# A string literal in Python or shell.
SCRIPT_LITERAL = re.compile(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'')


def blank_literals(text, pattern=LITERAL_OR_COMMENT, keep_comments=True):
    """The text with each literal's contents (and, unless kept, each comment)
    turned to spaces, so that positions and line numbers stay."""
    def blank(match):
        token = match.group(0)
        if token.startswith(("//", "/*")):
            return token if keep_comments else re.sub(r"[^\n]", " ", token)
        return token[0] + re.sub(r"[^\n]", " ", token[1:-1]) + token[-1]
    return pattern.sub(blank, text)


def line_of(text, position):
    return text.count("\n", 0, position) + 1


def call_arguments(text, start):
    """The top-level arguments of the call whose opening parenthesis is at
    `start`, split at commas outside brackets."""
    depth = 0
    arguments = []
    current = start + 1
    for position in range(start, len(text)):
        char = text[position]
        if char in "([{":
            depth += 1
        elif char in ")]}":
            depth -= 1
            if depth == 0:
                arguments.append(text[current:position])
                return [argument.strip() for argument in arguments]
        elif char == "," and depth == 1:
            arguments.append(text[current:position])
            current = position + 1
    return []


def mutable_extern(declaration):
    """Whether what follows `extern` declares a variable that can change."""
    declaration = declaration.strip()
    if declaration.startswith(('"C"', "template")) or "(" in declaration:
        return False
    # What the name is: after the last pointer, a const there makes it constant.
    return not re.search(r"\bconst(?:expr|init)?\b", declaration.rsplit("*", 1)[-1])


def code_faults(relative, text):
    faults = []
    code = blank_literals(text)
    without_comments = blank_literals(text, keep_comments=False)
    for match in FOREIGN_NAME.finditer(code):
        faults.append(f"{relative}:{line_of(code, match.start())}: {match.group(0)}")
    for match in CHANGE_FOLDER.finditer(without_comments):
        faults.append(f"{relative}:{line_of(text, match.start())}: changes the current folder")
    for match in CONNECT.finditer(without_comments):
        arguments = call_arguments(without_comments, match.end() - 1)
        if len(arguments) == 3 and arguments[2].startswith("["):
            faults.append(f"{relative}:{line_of(text, match.start())}: connect to a lambda without a context object")
    if relative.parts[0] in PROGRAM_FOLDERS and relative != FILE_HANDLE_SOURCE:
        for match in CLOSE.finditer(without_comments):
            faults.append(f"{relative}:{line_of(text, match.start())}: a file closed by hand, not by its handle")
    if relative.suffix == ".h":
        for match in EXTERN.finditer(without_comments):
            if mutable_extern(match.group(1)):
                faults.append(f"{relative}:{line_of(text, match.start())}: mutable variable declared extern")
    return faults


def script_faults(relative, text):
    code = blank_literals(text, SCRIPT_LITERAL)
    return [f"{relative}:{line_of(code, match.start())}: {match.group(0)}" for match in FOREIGN_NAME.finditer(code)]


def main(root):
    root = pathlib.Path(root)
    this_file = pathlib.Path(__file__).resolve()
    faults = []
    for folder in FOLDERS:
        if not (root / folder).is_dir():
            continue
        for path in sorted((root / folder).rglob("*")):
            if not path.is_file() or path.resolve() == this_file:
                continue
            relative = path.relative_to(root)
            if path.suffix in CODE_SUFFIXES:
                faults += code_faults(relative, path.read_text(encoding="utf-8"))
            elif path.suffix in SCRIPT_SUFFIXES:
                faults += script_faults(relative, path.read_text(encoding="utf-8"))
    for fault in faults:
        print(fault)
    print(f"{len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
