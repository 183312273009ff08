#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own, or when a layer
that must stay free of the GUI includes a Qt Gui or Qt Widgets header.

usage: check_layers.py <src dir> [--qt-include-dir DIR]
       check_layers.py --self-check

The layers, bottom up: core, l10n, data, ui, then platform and app_state beside each
other, services, features, host. A file may include its own layer and the layers below it,
never a layer beside or above it. With
--qt-include-dir (the folder holding QtGui/ and QtWidgets/), a bare include such as
<QPainter> is recognised as a Gui header by the files Qt installs there; without it only
<QtGui/...> and <QtWidgets/...> includes are seen.
"""

import argparse
import os
import re
import sys
import tempfile

RANK = {
    'core': 0,
    'l10n': 1,
    'data': 2,
    'ui': 3,
    'platform': 4, 'app_state': 4,
    'services': 5,
    'features': 6,
    'host': 7,
}
# l10n sits between core and data, so a Gui header there would reach data as well.
NO_GUI = {'core', 'l10n', 'data'}
GUI_MODULES = ('QtGui', 'QtWidgets')
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc')

QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
ANGLED = re.compile(r'^\s*#\s*include\s+<([^>]+)>')


def gui_header_names(qt_include_dir):
    names = set()
    if qt_include_dir:
        for module in GUI_MODULES:
            folder = os.path.join(qt_include_dir, module)
            if os.path.isdir(folder):
                names.update(n for n in os.listdir(folder) if n.startswith('Q') and '.' not in n)
    return names


def is_gui_header(name, gui_names):
    first = name.split('/', 1)[0]
    return first in GUI_MODULES or name in gui_names


def check(src_dir, gui_names):
    problems = []
    for root, _dirs, files in os.walk(src_dir):
        for file_name in sorted(files):
            if not file_name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(root, file_name)
            rel = os.path.relpath(path, src_dir).replace(os.sep, '/')
            layer = rel.split('/', 1)[0]
            if layer not in RANK:
                continue
            with open(path, encoding='utf-8', errors='replace') as f:
                for number, line in enumerate(f, 1):
                    where = '%s:%d' % (rel, number)
                    quoted = QUOTED.match(line)
                    if quoted:
                        target = quoted.group(1).split('/', 1)[0]
                        if target in RANK and RANK[target] > RANK[layer]:
                            problems.append('%s: %s (layer %s) includes "%s" of the higher layer %s'
                                            % (where, rel, layer, quoted.group(1), target))
                        elif target in RANK and target != layer and RANK[target] == RANK[layer]:
                            problems.append('%s: %s (layer %s) includes "%s" of the layer %s beside it'
                                            % (where, rel, layer, quoted.group(1), target))
                        continue
                    angled = ANGLED.match(line)
                    if angled and layer in NO_GUI and is_gui_header(angled.group(1), gui_names):
                        problems.append('%s: %s (layer %s) includes the GUI header <%s>'
                                        % (where, rel, layer, angled.group(1)))
    return problems


def self_check():
    """Runs the check over a small tree with allowed and wrong includes."""
    files = {
        'core/money.h': '#pragma once\n#include <QString>\n',
        'data/repo.cpp': '#include "core/money.h"\n#include "l10n/labels.h"\n#include "ui/theme.h"\n',
        'l10n/labels.h': '#include <QtGui/QColor>\n',
        'core/paint.cpp': '#include <QPainter>\n',
        'features/pos/screen.cpp': '#include "ui/theme.h"\n#include <QWidget>\n',
        'host/main.cpp': '#include "features/pos/screen.h"\n',
        'services/sync.cpp': '#include "features/pos/screen.h"\n#include "platform/printer.h"\n',
        'app_state/router.cpp': '#include "platform/printer.h"\n#include "ui/theme.h"\n',
    }
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, 'src')
        qt = os.path.join(tmp, 'qt')
        for rel, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(src, rel)), exist_ok=True)
            with open(os.path.join(src, rel), 'w', encoding='utf-8') as f:
                f.write(text)
        for module, header in (('QtGui', 'QPainter'), ('QtWidgets', 'QWidget'), ('QtCore', 'QString')):
            os.makedirs(os.path.join(qt, module))
            open(os.path.join(qt, module, header), 'w').close()
        found = sorted(p.split(':', 1)[0] for p in check(src, gui_header_names(qt)))
    expected = ['app_state/router.cpp', 'core/paint.cpp', 'data/repo.cpp', 'l10n/labels.h', 'services/sync.cpp']
    if found != expected:
        print('check_layers self-check failed: reported %s, expected %s' % (found, expected))
        return 1
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('src_dir', nargs='?')
    parser.add_argument('--qt-include-dir')
    parser.add_argument('--self-check', action='store_true')
    args = parser.parse_args()
    if args.self_check:
        return self_check()
    if not args.src_dir:
        parser.error('the src dir is needed')
    problems = check(args.src_dir, gui_header_names(args.qt_include_dir))
    for problem in problems:
        print(problem)
    if problems:
        print('%d include(s) against the layer order' % len(problems))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
