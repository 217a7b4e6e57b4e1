#!/usr/bin/env python3
"""Fails when a source file under plugin/ includes a layer above its own.

The layers, lowest first: dsp (no JUCE at all), state, processor, then the editor's
preferences, look, widgets, panel and topbar, the editor's window, and the entry points at the top.
Every project include is written from plugin/ ("dsp/FilterChain.h"), so the folder
named in it is the layer it reaches. The editor's rules libraries (the sources listed in
plugin/editor/Rules.cmake and their headers) may include only each other, the DSP
library and JUCE's core and graphics modules: no component and no processor.
"""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
plugin = root / "plugin"

# What each folder may include from the project, and which JUCE modules.
juce_all = None  # any module
layers = {
    "dsp": ({"dsp"}, set()),
    "state": ({"dsp", "state"}, {"juce_core", "juce_data_structures"}),
    "processor": ({"dsp", "state", "processor"}, juce_all),
    "editor/prefs": ({"editor/prefs"}, juce_all),
    "editor/look": ({"dsp", "editor/look"}, juce_all),
    "editor/widgets": ({"dsp", "editor/look", "editor/widgets"}, juce_all),
    "editor/panel": ({"dsp", "processor", "editor/prefs", "editor/look", "editor/widgets", "editor/panel"}, juce_all),
    "editor/topbar": ({"dsp", "state", "processor", "editor/prefs", "editor/look", "editor/widgets", "editor/topbar"}, juce_all),
    "editor": ({"dsp", "state", "processor", "editor/prefs", "editor/look", "editor/widgets", "editor/panel", "editor/topbar",
                "editor"}, juce_all),
    "": (None, juce_all),  # the entry points
}
rules_juce = {"juce_core", "juce_events", "juce_data_structures", "juce_graphics"}

project_include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
system_include = re.compile(r'^\s*#\s*include\s+<(juce_[a-z_]+)/', re.M)


def layer_of(path: str) -> str:
    folder = str(pathlib.PurePosixPath(path).parent)
    folder = "" if folder == "." else folder
    while folder not in layers:
        folder = str(pathlib.PurePosixPath(folder).parent)
        folder = "" if folder == "." else folder
    return folder


def rules_files() -> set:
    text = (plugin / "editor" / "Rules.cmake").read_text()
    sources = re.findall(r"\$\{kelm_rules_dir\}/([A-Za-z/]+\.cpp)", text)
    files = set()
    for s in sources:
        files.add("editor/" + s)
        header = "editor/" + s[:-4] + ".h"
        if (plugin / header).exists():
            files.add(header)
    # the headers they include, transitively, belong to the rules too
    pending = list(files)
    while pending:
        f = pending.pop()
        for inc in project_include.findall((plugin / f).read_text()):
            if inc.startswith("editor/") and inc not in files:
                files.add(inc)
                pending.append(inc)
    return files


failures = []
rules = rules_files()
for source in sorted(plugin.rglob("*")):
    if source.suffix not in (".h", ".cpp"):
        continue
    rel = source.relative_to(plugin).as_posix()
    allowed, juce = layers[layer_of(rel)]
    text = source.read_text()
    for inc in project_include.findall(text):
        if not (plugin / inc).exists():
            failures.append(f"plugin/{rel}: includes \"{inc}\", which is not a path from plugin/")
            continue
        target = layer_of(inc)
        if allowed is not None and target not in allowed:
            failures.append(f"plugin/{rel}: the {layer_of(rel) or 'top'} layer includes \"{inc}\" ({target})")
        if rel in rules and inc.startswith("editor/") and inc not in rules:
            failures.append(f"plugin/{rel}: a rules file includes \"{inc}\", which is not a rules file")
    for module in system_include.findall(text):
        if juce is not None and module not in juce:
            failures.append(f"plugin/{rel}: the {layer_of(rel)} layer includes JUCE's {module}")
        if rel in rules and module not in rules_juce:
            failures.append(f"plugin/{rel}: a rules file includes JUCE's {module}")

if failures:
    print("Layer check failed:", *failures, sep="\n  ")
    sys.exit(1)
print(f"Layer check: {sum(1 for _ in plugin.rglob('*.[ch]*'))} files, each includes only its own layer and those below")
